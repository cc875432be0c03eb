#include "support/TestServices.h"

#include "engine/audio/AudioEngine.h"
#include "platform/StoreBackend.h"
#include "utils/Configuration.h"

TestServices::TestServices(const DisplayMetrics &metrics)
    : popUps(*PopUpManager::instance())
    , metrics(metrics)
    , db(databasePath(), QLatin1String(Passphrase), utility.getVersion())
    , settings(db, [](double volume) { AudioEngine::instance()->setVolume(volume); })
    , tutor(settings, popUps) {}

TestApplication::TestApplication(const DisplayMetrics &metrics)
    : TestServices(metrics)
    , config(ServiceConfiguration::fromBuild(Configuration::instance()))
    , assets(metrics.scaleFactor)
    , bazaar(db, StoreBackend::instance(), utility.getClientType(), config)
    , api(db, bazaar, settings, config, analytics, utility.getVersion())
    , installer(db)
    , downloads(installer, config.ServerIP, metrics.scaleFactor) {}

HomePanelScreen::Services TestApplication::home(NetworkInformation &network, PopUpManager &popUps) {
    return {db,
            api,
            bazaar,
            downloads,
            installer,
            network,
            popUps,
            tutor,
            settings,
            analytics,
            config,
            assets,
            this->metrics,
            utility.getVersion(),
            utility.getVersionLabel()};
}
