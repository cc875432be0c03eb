#include "support/TestServices.h"

#include "engine/audio/AudioEngine.h"
#include "platform/StoreBackend.h"

TestServices::TestServices(const DisplayMetrics &metrics)
    : popUps(*PopUpManager::instance())
    , metrics(metrics)
    , db(databasePath(), QLatin1String(Passphrase), utility.getVersion())
    , settings(db, [](double volume) { AudioEngine::instance()->setVolume(volume); })
    , tutor(settings, popUps) {}

TestApplication::TestApplication(const DisplayMetrics &metrics)
    : TestServices(metrics)
    , bazaar(db, StoreBackend::instance(), utility.getClientType())
    , api(db, bazaar, settings, utility.getVersion())
    , installer(db)
    , downloads(installer, metrics.scaleFactor) {}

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
            this->metrics,
            utility.getVersion(),
            utility.getVersionLabel()};
}
