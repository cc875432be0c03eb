#include "core/Bazaar.h"

#include "core/Database.h"
#include "core/SettingKeys.h"
#include "platform/StoreBackend.h"
#include "utils/Logging.h"

#include <QUuid>

Bazaar::Bazaar(Database &database, StoreBackend &backend, const std::optional<QString> &clientType,
               const ServiceConfiguration &config)
    : m_database(database)
    , m_config(config) {
    if (clientType != u"windows")
        m_market = std::make_unique<StoreExtension>(backend);
}

QString Bazaar::getUDID() {
    if (!m_clientKey.isEmpty())
        return m_clientKey;
    if (const auto stored = m_database.settingValue(QLatin1String(SettingKey::ClientKey));
        stored && !stored->isEmpty()) {
        m_clientKey = *stored;
        return m_clientKey;
    }
    std::optional<QString> answer = m_market ? m_market->getUDID() : std::nullopt;
    if (!answer || answer->isEmpty()) {
        // Without an identifier the service cannot tell this device from others; a random
        // key kept for the installation still lets it log in and sync.
        qCWarning(lcStore) << "no device identifier; using a generated client key";
        answer = QUuid::createUuid().toString(QUuid::Id128);
    }
    m_clientKey = *answer;
    if (!m_database.addSetting(QLatin1String(SettingKey::ClientKey), m_clientKey))
        qCWarning(lcStore) << "cannot store the client key";
    return m_clientKey;
}

void Bazaar::rateApp() {
    if (m_market)
        m_market->rateApp(m_config.ClientMarket, m_config.PackageName);
}

void Bazaar::showBazaarPage() {
    if (m_market)
        m_market->showBazaarPage(m_config.ClientMarket, m_config.PackageName);
}
