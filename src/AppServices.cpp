#include "AppServices.h"

#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Bazaar.h"
#include "core/Database.h"
#include "core/DownloadManager.h"
#include "core/PackageManager.h"
#include "core/ServiceClients.h"
#include "elements/Tutor.h"
#include "engine/audio/AudioEngine.h"
#include "engine/ui/PopUpManager.h"
#include "platform/FileStorage.h"
#include "platform/StoreBackend.h"
#include "utils/Configuration.h"
#include "utils/Utility.h"

AppServices::AppServices()
    : m_utility(std::make_unique<Utility>())
    , m_db(std::make_unique<Database>(FileStorage::storagePath(QStringLiteral("db")),
                                      Configuration::instance().value(ConfigKey::DbPassphrase),
                                      m_utility->getVersion()))
    // The audio engine opens its device when first asked for: not before a volume is set.
    , m_settings(std::make_unique<AppSettings>(
          *m_db, [](double volume) { AudioEngine::instance()->setVolume(volume); }))
    , m_config(ServiceConfiguration::fromBuild(Configuration::instance()))
    , m_bazaar(std::make_unique<Bazaar>(*m_db, StoreBackend::instance(), m_utility->getClientType(),
                                        m_config))
    , m_clients(
          std::make_unique<ServiceClients>(*m_bazaar, *m_db, *m_utility, m_config.ClientMarket))
    , m_api(std::make_unique<API>(*m_db, *m_bazaar, *m_settings, m_config, m_clients->analytics(),
                                  m_utility->getVersion()))
    , m_installer(std::make_unique<PackageManager>(*m_db))
    , m_tutor(std::make_unique<Tutor>(*m_settings, *PopUpManager::instance())) {
    m_clients->connectClients(*m_api);
}

AppServices::~AppServices() = default;

void AppServices::measured(const DisplayMetrics &metrics) {
    m_metrics = metrics;
    if (!m_downloads)
        m_downloads =
            std::make_unique<DownloadManager>(*m_installer, m_config.ServerIP, metrics.scaleFactor);
}

HomePanelScreen::Services AppServices::home(NetworkInformation &network, PopUpManager &popUps,
                                            const AssetManager &assets) const {
    return {*m_db,
            *m_api,
            *m_bazaar,
            *m_downloads,
            *m_installer,
            network,
            popUps,
            *m_tutor,
            *m_settings,
            m_clients->analytics(),
            m_config,
            assets,
            m_metrics,
            m_utility->getVersion(),
            m_utility->getVersionLabel()};
}

Player::Services AppServices::player() const {
    return {*m_settings, *m_tutor, *PopUpManager::instance(), *m_utility, m_metrics};
}
