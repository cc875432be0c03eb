#include "elements/dialogs/ItemPanel.h"
#include "elements/dialogs/LikePanel.h"
#include "elements/home/EntryListModel.h"
#include "elements/home/HomePageModel.h"
#include "elements/screens/HomePanelScreen.h"
#include "elements/screens/InstalledItemPlayer.h"
#include "engine/ui/PopUpManager.h"
#include "support/ApiEvents.h"
#include "support/DevServer.h"
#include "support/TestServices.h"
#include "support/TestStorage.h"
#include "unit/api_EventRecorder.h"
#include "unit/home_Fixture.h"
#include "utils/Configuration.h"

#include <QDir>
#include <QFile>

namespace {

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The home screen on services made as the application makes them, against the development service
// with the sample catalogue: a first start online, an item downloaded, installed and played, then a
// start offline from what the first one stored.
TEST(HomeService, LogsInBuildsTheHomePageDownloadsPlaysAndLaterStartsOffline) {
    TestStorage storage;
    DevServer server(QStringLiteral(PELORIN_CATALOGUE_DIR));
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    server.configureApplication();

    TestApplication app;
    Database &db = app.db;
    PopUpManager popUps(nullptr);
    FixedNetwork online(true);

    EventRecorder logins(app.api, {LoginSuccess, LoginFailure});
    auto home = std::make_unique<HomePanelScreen>(app.home(online, popUps));
    home->setPlayerFactory(InstalledItemPlayer::factory(app.player()));
    EXPECT_EQ(home->page()->rows()->count(), 0);
    ASSERT_TRUE(logins.waitFor(LoginSuccess));
    EXPECT_EQ(logins.types(), QList{LoginSuccess});

    // The home page as the service listed its charts, rows reversed, no dialog.
    QStringList kinds;
    for (int i = 0; i < home->page()->rows()->count(); ++i)
        kinds << HomePageModel::kindName(home->page()->rows()->row(i).kind) + u':' +
                     home->page()->rows()->row(i).chartid;
    const QStringList charts = db.settingValue(QStringLiteral("homepage"))->split(u';');
    QStringList expected;
    for (const QString &chart : charts) {
        if (chart == u"slider")
            expected << QStringLiteral("slider:slider");
        else
            expected << QStringLiteral("titleBar:") + chart << QStringLiteral("chartRow:") + chart;
    }
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(popUps.count(), 0);
    ASSERT_EQ(home->page()->rows()->row(0).kind, HomePageModel::Kind::Slider);
    const QStringList sliderItems = db.getChart(QStringLiteral("slider"))->items;
    EXPECT_EQ(home->page()->rows()->row(0).entries->itemids().last(), sliderItems.first());
    ASSERT_NE(home->page()->sliderTimer(), nullptr);
    EXPECT_TRUE(home->page()->sliderTimer()->isActive());

    // An item that is not on the device: download with progress, installation, then the player.
    const QString itemid = sliderItems.first();
    home->page()->itemChosen(itemid);
    ItemPanel *panel = home->itemPanel();
    ASSERT_NE(panel, nullptr);
    EventRecorder installed(app.installer, {Event(&PackageManager::complete)});
    QList<double> progress;
    QObject::connect(panel, &ItemPanel::progressChanged, [&] { progress << panel->progress(); });
    panel->playClicked();
    EXPECT_TRUE(panel->downloadMode());
    ASSERT_TRUE(installed.waitFor(Event(&PackageManager::complete), 1, 60000));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(db.getItem(itemid)->status, QStringLiteral("ready"));
    EXPECT_TRUE(QDir(storage.file(QStringLiteral("items/") + itemid)).exists());

    ASSERT_NE(home->getPlayer(), nullptr);
    EXPECT_EQ(home->getPlayer()->getItemid(), itemid);
    EXPECT_EQ(home->itemPanel(), nullptr);
    EXPECT_EQ(popUps.topmost(), home->getPlayer()->controller());
    EXPECT_FALSE(home->isVisible());
    EXPECT_FALSE(home->page()->sliderTimer()->isActive());

    // Leaving the player: the home screen again, and the item asks for a rating.
    home->getPlayer()->backAction();
    EXPECT_EQ(home->getPlayer(), nullptr);
    EXPECT_TRUE(home->isVisible());
    EXPECT_TRUE(home->page()->sliderTimer()->isActive());
    const bool offered = db.getItem(itemid)->offerrate == 1;
    EXPECT_EQ(qobject_cast<LikePanel *>(popUps.topmost()) != nullptr, offered);

    // A later start without a connection builds the same page from storage, asking nothing.
    home.reset();
    popUps.removeAllPopUps();
    runDeferredDeletes();
    const QByteArray logBefore = readFile(server.logFile());
    FixedNetwork offline(false);
    auto again = std::make_unique<HomePanelScreen>(app.home(offline, popUps));
    EXPECT_EQ(again->page()->rows()->count(), expected.size());
    EXPECT_EQ(popUps.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(readFile(server.logFile()).count("/api/users/login"),
              logBefore.count("/api/users/login"));
    again.reset();
    runDeferredDeletes();
}

} // namespace
