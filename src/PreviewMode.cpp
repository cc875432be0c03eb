#include "PreviewMode.h"

#include "core/PackageChecker.h"
#include "elements/ItemPreview.h"

#include <QCoreApplication>

ItemPreview *PreviewMode::open(const QString &itemFolder, const Player::Services &services,
                               bool watch, QObject *parent) {
    auto *preview = new ItemPreview(itemFolder, services, watch, parent);
    QObject::connect(preview, &ItemPreview::closed, qApp, &QCoreApplication::quit);
    QObject::connect(preview, &ItemPreview::reloaded, preview, [preview](const QStringList &lines) {
        PackageChecker::print(report(preview->itemFolder(), lines));
    });
    preview->open();
    return preview;
}

QStringList PreviewMode::report(const QString &itemFolder, const QStringList &lines) {
    return QStringList{QStringLiteral("%1 loaded, %2 to fix").arg(itemFolder).arg(lines.size())} +
           lines;
}
