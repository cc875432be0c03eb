#include "core/Bazaar.h"

#include "core/Cache.h"
#include "core/Database.h"
#include "core/SettingKeys.h"
#include "platform/StoreBackend.h"
#include "utils/Logging.h"

#include <QUuid>

Bazaar::Bazaar(Database &database, StoreBackend &backend, const std::optional<QString> &clientType)
    : m_database(database) {
    if (clientType != u"windows")
        m_market = std::make_unique<StoreExtension>(backend);
}

QString Bazaar::getUDID() {
    if (!Cache::ClientKey.isEmpty())
        return Cache::ClientKey;
    if (const auto stored = m_database.settingValue(QLatin1String(SettingKey::ClientKey));
        stored && !stored->isEmpty()) {
        Cache::ClientKey = *stored;
        return Cache::ClientKey;
    }
    std::optional<QString> answer = m_market ? m_market->getUDID() : std::nullopt;
    if (!answer || answer->isEmpty()) {
        // Without an identifier the service cannot tell this device from others; a random
        // key kept for the installation still lets it log in and sync.
        qCWarning(lcStore) << "no device identifier; using a generated client key";
        answer = QUuid::createUuid().toString(QUuid::Id128);
    }
    Cache::ClientKey = *answer;
    if (!m_database.addSetting(QLatin1String(SettingKey::ClientKey), Cache::ClientKey))
        qCWarning(lcStore) << "cannot store the client key";
    return Cache::ClientKey;
}

void Bazaar::rateApp() {
    if (m_market)
        m_market->rateApp(Cache::ClientMarket, Cache::PackageName);
}

void Bazaar::showBazaarPage() {
    if (m_market)
        m_market->showBazaarPage(Cache::ClientMarket, Cache::PackageName);
}
