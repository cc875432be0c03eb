#include "platform/Analytics.h"

#include "platform/FileStorage.h"
#include "utils/Logging.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Appends one JSON object a line to "analytics.jsonl" in the application storage folder, so
// that a person or a test can see what would have been reported.
class DesktopAnalytics final : public Analytics {
public:
    DesktopAnalytics()
        : m_file(FileStorage::storagePath(QStringLiteral("analytics.jsonl"))) {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            qCWarning(lcServices) << "analytics events cannot be kept:" << m_file.errorString();
    }

    void setUserId(const QString &id) override { m_userId = id; }
    void setUserProperty(const QString &name, const QString &value) override {
        m_userProperties.insert(name, value);
    }

    void logEvent(const QString &name, const QVariantMap &parameters) override {
        if (!m_file.isOpen())
            return;
        const QJsonObject line{
            {QStringLiteral("event"), name},
            {QStringLiteral("parameters"), QJsonObject::fromVariantMap(parameters)},
            {QStringLiteral("userId"), m_userId},
            {QStringLiteral("userProperties"), m_userProperties},
            {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
        if (m_file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n') < 0)
            qCWarning(lcServices) << "analytics event not kept:" << m_file.errorString();
    }

private:
    QFile m_file;
    QString m_userId;
    QJsonObject m_userProperties;
};

} // namespace

std::unique_ptr<Analytics> Analytics::create() {
    return std::make_unique<DesktopAnalytics>();
}
