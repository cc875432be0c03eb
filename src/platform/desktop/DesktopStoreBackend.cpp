#include "platform/StoreBackend.h"

#include "platform/FileStorage.h"
#include "platform/SystemBrowser.h"
#include "utils/Logging.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QSysInfo>
#include <QUuid>

namespace {

// On desktop the "store" is the store's web site, and the device identifier is derived from
// the machine's id so that it survives a re-created database.
class DesktopStoreBackend final : public StoreBackend {
public:
    bool isSupported() const override { return true; }

    std::optional<QString> call(const QString &function, const QStringList &arguments) override {
        if (function == u"getUDID")
            return deviceIdentifier();
        if ((function == u"rateApp" || function == u"showBazaarPage") && arguments.size() == 2) {
            SystemBrowser::open(storePage(arguments[0], arguments[1], function == u"rateApp"));
            return std::nullopt;
        }
        qCWarning(lcStore) << "unknown store function" << function;
        return std::nullopt;
    }

private:
    static QString storePage(const QString &market, const QString &packageName, bool rating) {
        const QString page = market == u"bazaar"
                                 ? QStringLiteral("https://cafebazaar.ir/app/") + packageName
                                 : QStringLiteral("https://myket.ir/app/") + packageName;
        return rating ? page + QStringLiteral("#reviews") : page;
    }

    static std::optional<QString> deviceIdentifier() {
        const QByteArray machine = QSysInfo::machineUniqueId();
        if (!machine.isEmpty())
            return QString::fromLatin1(
                QCryptographicHash::hash(QByteArray(machine + "pelorin-device"),
                                         QCryptographicHash::Sha256)
                    .toHex()
                    .left(32));
        // No machine id: keep a generated one next to the database, not inside it.
        const QString path = FileStorage::storagePath(QStringLiteral("device-id"));
        QFile stored(path);
        if (stored.open(QIODevice::ReadOnly)) {
            const QString id = QString::fromLatin1(stored.readAll().trimmed());
            if (!id.isEmpty())
                return id;
        }
        const QString id = QUuid::createUuid().toString(QUuid::Id128);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(id.toLatin1()) < 0 || !file.commit()) {
            qCWarning(lcStore) << "cannot keep the device identifier";
            return std::nullopt;
        }
        return id;
    }
};

} // namespace

StoreBackend &StoreBackend::instance() {
    static DesktopStoreBackend backend;
    return backend;
}
