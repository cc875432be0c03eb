#include "platform/Messaging.h"

#include "platform/FileStorage.h"
#include "platform/LaunchOptions.h"
#include "utils/Configuration.h"
#include "utils/Logging.h"

#include <QFile>
#include <QSaveFile>
#include <QTimer>

namespace {

// The desktop push client. Its token is the one given by --push-token or the settings file's
// push_token. Like a real push service it remembers the token it issued ("push-token" in the
// storage folder): when a different token is given on a later run, the client starts with the
// old one and then announces the new one as refreshed.
class DesktopMessaging final : public Messaging {
public:
    DesktopMessaging(const QString &channelId, const QString &channelName)
        : m_recordPath(FileStorage::storagePath(QStringLiteral("push-token"))) {
        qCInfo(lcServices) << "push notification channel" << channelId << channelName;
        const std::optional<QString> given = givenToken();
        if (!given)
            return;
        const QString issued = readRecord();
        if (issued.isEmpty() || issued == *given) {
            m_token = *given;
            if (issued.isEmpty())
                writeRecord(*given);
            return;
        }
        m_token = issued;
        // Queued, so that whoever obtained the client has connected to it by then.
        QTimer::singleShot(0, this, [this, refreshed = *given] {
            m_token = refreshed;
            writeRecord(refreshed);
            Q_EMIT tokenRefreshed(refreshed);
        });
    }

    std::optional<QString> token() const override { return m_token; }

private:
    static std::optional<QString> givenToken() {
        if (const auto &option = LaunchOptions::current().pushToken; option && !option->isEmpty())
            return option;
        const QString configured = Configuration::instance().value(ConfigKey::PushToken);
        if (!configured.isEmpty())
            return configured;
        return std::nullopt;
    }

    QString readRecord() const {
        QFile file(m_recordPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).trimmed();
    }

    void writeRecord(const QString &token) const {
        QSaveFile file(m_recordPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(token.toUtf8()) < 0 || !file.commit())
            qCWarning(lcServices) << "push client cannot keep its token";
    }

    QString m_recordPath;
    std::optional<QString> m_token;
};

} // namespace

std::unique_ptr<Messaging> Messaging::create(const QString &channelId, const QString &channelName) {
    return std::make_unique<DesktopMessaging>(channelId, channelName);
}
