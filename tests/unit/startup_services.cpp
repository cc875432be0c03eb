/*
 * Builds the whole service set over temporary storage and checks how it is wired. Screens must
 * receive the very objects AppServices owns, so addresses are compared rather than values. The
 * screen is measured before the home services are requested, since these carry its metrics and the
 * downloader made for it.
 */
#include "AppServices.h"
#include "core/API.h"
#include "core/Database.h"
#include "core/ServiceClients.h"
#include "engine/assets/AssetManager.h"
#include "engine/ui/PopUpManager.h"
#include "platform/NetworkInformation.h"
#include "support/TestStorage.h"
#include "utils/Configuration.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(AppServices, HandsTheScreensTheServicesItOwns) {
    // Must come before the services, which create their database in this folder; it is also
    // destroyed after them.
    TestStorage storage;
    AppServices services;
    EXPECT_EQ(services.database().opening(), Database::Opening::Created);
    EXPECT_TRUE(QFile::exists(storage.file(QStringLiteral("db"))));
    EXPECT_EQ(services.config().ServerURL,
              ServiceConfiguration::fromBuild(Configuration::instance()).ServerURL);

    const DisplayMetrics metrics = DisplayMetrics::compute(QSize(720, 1280));
    services.measured(metrics);
    PopUpManager popUps(nullptr);
    AssetManager assets(metrics.scaleFactor);
    const HomePanelScreen::Services home =
        services.home(NetworkInformation::instance(), popUps, assets);
    EXPECT_EQ(&home.db, &services.database());
    EXPECT_EQ(&home.api, &services.api());
    EXPECT_EQ(&home.settings, &services.settings());
    EXPECT_EQ(&home.analytics, &services.clients().analytics());
    EXPECT_EQ(&home.config, &services.config());
    EXPECT_EQ(&home.popUps, &popUps);
    EXPECT_EQ(&home.assets, &assets);
    EXPECT_EQ(home.metrics, metrics);

    // The downloader is made once, for the screen measured first.
    services.measured(DisplayMetrics::compute(QSize(360, 640)));
    // The second measurement leaves the downloader alone, while the player's metrics below follow
    // it: 360 x 640, no longer 720 x 1280.
    EXPECT_EQ(&services.home(NetworkInformation::instance(), popUps, assets).downloads,
              &home.downloads);
    const Player::Services player = services.player();
    EXPECT_EQ(&player.settings, &services.settings());
    EXPECT_EQ(player.metrics, DisplayMetrics::compute(QSize(360, 640)));
}

TEST(AppServices, TheRequestChannelLogsToTheServiceClientsAnalytics) {
    TestStorage storage;
    AppServices services;
    services.api().login();
    // Read right after login() without running an event loop here, so the event must already be on
    // the disk by then.
    QFile analytics(storage.file(QStringLiteral("analytics.jsonl")));
    ASSERT_TRUE(analytics.open(QIODevice::ReadOnly));
    EXPECT_TRUE(analytics.readAll().startsWith(R"({"event":"login")"));
}

} // namespace
