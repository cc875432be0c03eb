#pragma once

#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Bazaar.h"
#include "core/Database.h"
#include "core/DisplayMetrics.h"
#include "core/DownloadManager.h"
#include "core/PackageManager.h"
#include "core/ServiceConfiguration.h"
#include "elements/Tutor.h"
#include "elements/player/Player.h"
#include "elements/screens/HomePanelScreen.h"
#include "engine/assets/AssetManager.h"
#include "engine/ui/PopUpManager.h"
#include "support/RecordingAnalytics.h"
#include "utils/Utility.h"

#include <QTemporaryDir>

// The services a screen takes from the application, made the way the application makes them,
// on a database of their own in a temporary folder: the shared settings (driving the global
// volume), the hints, the build's facts and the display metrics.
class TestServices {
public:
    static constexpr char Passphrase[] = "TestPassphr4se";

    explicit TestServices(const DisplayMetrics &metrics = {});

    Player::Services player() { return {settings, tutor, popUps, utility, metrics}; }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("db")); }

private:
    QTemporaryDir m_dir;

public:
    // The application's pop-up stack, which its views show.
    PopUpManager &popUps;
    const Utility utility;
    const DisplayMetrics metrics;
    Database db;
    AppSettings settings;
    Tutor tutor;
};

// Besides those, the services of the home screen: the build's service configuration, the store,
// the request channel, the installer and the downloader; the analytics client records, and the
// textures are those loaded into `assets`.
class TestApplication : public TestServices {
public:
    explicit TestApplication(const DisplayMetrics &metrics = {});

    HomePanelScreen::Services home(NetworkInformation &network, PopUpManager &popUps);

    const ServiceConfiguration config;
    RecordingAnalytics analytics;
    AssetManager assets;
    Bazaar bazaar;
    API api;
    PackageManager installer;
    DownloadManager downloads;
};
