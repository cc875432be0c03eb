#include "core/InstalledItems.h"

#include "core/Database.h"
#include "core/ItemTraits.h"
#include "core/PackageUnpacker.h"
#include "utils/CatalogueId.h"
#include "utils/Logging.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QStringList InstalledItems::list(const QString &itemsFolder) {
    // The catalogue's rule for ids also leaves out the staging folders ("<id>.staging").
    QStringList ids;
    const QDir folder(itemsFolder);
    for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (CatalogueId::isValid(name) &&
            QFileInfo(
                folder.filePath(name + u'/' + QLatin1String(PackageUnpacker::CompletionMarker)))
                .isFile())
            ids.append(name);
    }
    return ids;
}

QStringList InstalledItems::restore(Database &database, const QString &itemsFolder) {
    const QString ready = ItemTraits::statusName(ItemTraits::Status::ready);
    QStringList restored;
    for (const QString &itemid : list(itemsFolder)) {
        const auto item = database.getItem(itemid);
        if (item.failed())
            continue;
        const bool stored = item ? database.updateItemStatus(itemid, ready)
                                 : database.addItem(itemid, u""_s, 0, u""_s, u""_s, 0, 0, ready, 0);
        if (stored)
            restored.append(itemid);
        else
            qCWarning(lcInstall) << "cannot restore the status of installed item" << itemid;
    }
    qCInfo(lcInstall) << "restored" << restored.size() << "installed items from" << itemsFolder
                      << restored;
    return restored;
}
