#include "elements/dialogs/ChartPanel.h"
#include "elements/dialogs/ItemPanel.h"
#include "elements/dialogs/LikePanel.h"
#include "elements/dialogs/NoInternetPanel.h"
#include "elements/home/HomePageModel.h"
#include "elements/home/TileListModel.h"
#include "elements/screens/ItemFlow.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Toast.h"
#include "integration/download_events.h"
#include "integration/download_service.h"
#include "integration/package_archive.h"
#include "platform/FileStorage.h"
#include "unit/home_Fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

class ItemFlowTest : public HomeFixture {
protected:
    static QString package() { return FileStorage::storagePath(u"cache/7"_s); }
    static QString itemsFolder() { return FileStorage::storagePath(u"items"_s); }
    // Item 7's package, downloaded before: a real archive of files "1" to "5".
    static bool writeSoundPackage() {
        QList<ArchiveEntry> files;
        for (int i = 1; i <= 5; ++i)
            files.append({QByteArray::number(i), QByteArray(100 * i, char('0' + i))});
        return QDir().mkpath(FileStorage::storagePath(u"cache"_s)) &&
               writeArchive(package(), files);
    }
    // Runs the event loop until the installer has answered once more.
    static bool installerAnswered(EventRecorder &installs) {
        return installs.waitForAny(
            {Event(&PackageManager::complete), Event(&PackageManager::ioError)},
            int(installs.events().size()) + 1);
    }

    HomePanelScreen &startWith(const QString &status, int offerrate = 0) {
        addItem(s("7"), s("song"), status, 0, offerrate);
        db.addChart(s("c"), s("c"), s("7"));
        addChart(s("slider"), 2);
        setting(SettingKey::HomePage, s("slider;c"));
        return start();
    }
    ItemPanel *choose(HomePanelScreen &home, const QString &itemid = s("7")) {
        home.page()->itemChosen(itemid);
        return home.itemPanel();
    }
    QVariantMap lastEvent(const QString &name) const {
        for (auto it = analytics.events.crbegin(); it != analytics.events.crend(); ++it) {
            if (it->first == name)
                return it->second;
        }
        return {};
    }
};

TEST_F(ItemFlowTest, ATouchOpensExactlyOnePanelAndRecordsTheView) {
    HomePanelScreen &home = startWith(s("ready"));
    ItemPanel *panel = choose(home);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(popUps.topmost(), panel);
    choose(home);
    EXPECT_EQ(popUps.count(), 1);
    EXPECT_EQ(home.itemPanel(), panel);
    EXPECT_EQ(analytics.count(s("view_item")), 1);
    EXPECT_EQ(lastEvent(s("view_item")),
              (QVariantMap{{s("item_id"), s("7")}, {s("content_type"), s("song")}}));
}

TEST_F(ItemFlowTest, PlayOnAReadyItemOpensThePlayerAndLeavingItShowsTheHomeScreenAgain) {
    HomePanelScreen &home = startWith(s("ready"));
    ItemPanel *panel = choose(home);
    ASSERT_TRUE(home.page()->sliderTimer()->isActive());
    panel->playClicked();

    EXPECT_EQ(analytics.count(s("select_content")), 1);
    EXPECT_EQ(lastEvent(s("select_content")),
              (QVariantMap{{s("item_id"), s("7")}, {s("content_type"), s("song")}}));
    EXPECT_EQ(home.itemPanel(), nullptr);
    ASSERT_NE(home.getPlayer(), nullptr);
    EXPECT_EQ(popUps.topmost(), home.getPlayer()->controller());
    EXPECT_EQ(popUps.count(), 1);
    EXPECT_EQ(players.loads, 1);
    EXPECT_FALSE(home.isVisible());
    EXPECT_FALSE(home.page()->sliderTimer()->isActive());
    // Nothing else is chosen while the player is open.
    home.itemChosen(s("7"));
    EXPECT_EQ(home.itemPanel(), nullptr);

    Q_EMIT home.getPlayer()->playerBack();
    EXPECT_EQ(home.getPlayer(), nullptr);
    EXPECT_EQ(players.unloads, 1);
    EXPECT_FALSE(settings.inPlayer());
    EXPECT_TRUE(home.isVisible());
    EXPECT_TRUE(home.page()->sliderTimer()->isActive());
    EXPECT_EQ(popUps.count(), 0);
}

TEST_F(ItemFlowTest, AnItemChosenInAChartPanelReturnsToThatPanel) {
    HomePanelScreen &home = startWith(s("ready"));
    home.openChartPanel(s("c"));
    auto *chartPanel = topmost<ChartPanel>();
    ASSERT_NE(chartPanel, nullptr);
    EXPECT_FALSE(home.isVisible());
    ASSERT_TRUE(chartPanel->filled());
    chartPanel->itemTriggered(chartPanel->entries()->itemids().at(0));
    ASSERT_NE(home.itemPanel(), nullptr);
    EXPECT_EQ(popUps.topmost(), home.itemPanel());

    home.itemPanel()->playClicked();
    EXPECT_FALSE(chartPanel->isVisible());
    Q_EMIT home.getPlayer()->playerBack();
    EXPECT_TRUE(chartPanel->isVisible());
    EXPECT_FALSE(home.isVisible());
    EXPECT_EQ(popUps.topmost(), chartPanel);
}

TEST_F(ItemFlowTest, ADownloadShowsProgressAndTheInstalledItemPlaysWithoutAnotherTouch) {
    HomePanelScreen &home = startWith(s("download"));
    ItemPanel *panel = choose(home);
    panel->playClicked();
    EXPECT_TRUE(panel->downloadMode());
    EXPECT_TRUE(downloads.isDownloading());
    EXPECT_EQ(home.getPlayer(), nullptr);

    Q_EMIT downloads.progress(250, 1000);
    EXPECT_DOUBLE_EQ(panel->progress(), 0.25);

    db.updateItemStatus(s("7"), s("ready"));
    Q_EMIT installer.complete(s("7"));
    ASSERT_NE(home.getPlayer(), nullptr);
    EXPECT_EQ(home.getPlayer()->getItemid(), s("7"));
    EXPECT_EQ(home.itemPanel(), nullptr);
}

TEST_F(ItemFlowTest, ADownloadErrorBringsThePlayButtonBackUnderAClosableNotice) {
    HomePanelScreen &home = startWith(s("install"));
    ItemPanel *panel = choose(home);
    panel->playClicked();
    Q_EMIT downloads.ioError(s("broken"), s("7"));
    EXPECT_FALSE(panel->downloadMode());
    auto *notice = topmost<NoInternetPanel>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->closable());
    EXPECT_EQ(popUps.count(), 2);
    notice->backButtonClicked();
    EXPECT_EQ(popUps.topmost(), panel);
}

TEST_F(ItemFlowTest, ClosingThePanelStopsTheQueueAndAFinishedInstallationPlaysNothing) {
    HomePanelScreen &home = startWith(s("download"));
    ItemPanel *panel = choose(home);
    panel->playClicked();
    ASSERT_TRUE(downloads.isDownloading());
    panel->backButtonClicked();
    EXPECT_FALSE(downloads.isDownloading());
    EXPECT_EQ(home.itemPanel(), nullptr);
    EXPECT_EQ(popUps.count(), 0);

    Q_EMIT installer.complete(s("7"));
    EXPECT_EQ(home.getPlayer(), nullptr);
    EXPECT_EQ(players.created, 0);
}

TEST_F(ItemFlowTest, BackOverThePlayerRunsItsBackActionAndTheChildLockKeepsItOpen) {
    HomePanelScreen &home = startWith(s("ready"));
    choose(home)->playClicked();
    settings.setChildLock(true);
    BackKey::instance()->press();
    EXPECT_EQ(players.backs, 1);
    EXPECT_NE(home.getPlayer(), nullptr);
    settings.setChildLock(false);
    BackKey::instance()->press();
    EXPECT_EQ(home.getPlayer(), nullptr);
    EXPECT_TRUE(home.isVisible());
}

TEST_F(ItemFlowTest, PlayRequestsForUnknownItemsDoNothing) {
    HomePanelScreen &home = startWith(s("ready"));
    ItemPanel *panel = choose(home, s("404"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->stored());
    panel->playClicked();
    EXPECT_EQ(home.getPlayer(), nullptr);
    EXPECT_FALSE(downloads.isDownloading());
    BackKey::instance()->press();
    EXPECT_EQ(popUps.count(), 0);
}

struct OfferCase {
    const char *name;
    bool offerRate;
    int offerrate;
    bool offered;
};

class RatingOfferTest : public ItemFlowTest, public testing::WithParamInterface<OfferCase> {};

TEST_P(RatingOfferTest, AfterPlaybackTheItemMayBeRated) {
    HomePanelScreen &home = startWith(s("ready"), GetParam().offerrate);
    settings.setOfferRate(GetParam().offerRate);
    choose(home)->playClicked();
    Q_EMIT home.getPlayer()->playerBack();
    auto *like = topmost<LikePanel>();
    EXPECT_EQ(like != nullptr, GetParam().offered);
    if (!like)
        return;
    EXPECT_EQ(like->getItemid(), s("7"));
    EXPECT_EQ(like->question(), s("این ترانه زیبا رو دوست داشتین؟"));
    // An item's question clears the offer for the rest of the run.
    EXPECT_FALSE(settings.offerRate());

    // Its comment ends in the thanks toast, with the dialog gone.
    like->noClicked();
    like->submitClicked(QString());
    auto *toast = topmost<Toast>();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->message(), s("از ثبت نظر شما سپاسگزاریم"));
    EXPECT_EQ(popUps.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, RatingOfferTest,
                         testing::Values(OfferCase{"Offered", true, 1, true},
                                         OfferCase{"NotWanted", true, 0, false},
                                         OfferCase{"AlreadyRated", false, 1, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ItemFlowTest, ARebuildTakesTheDownloadingPanelAndItsTransferAway) {
    HomePanelScreen &home = startWith(s("download"));
    choose(home)->playClicked();
    Q_EMIT api.loginSuccess();
    EXPECT_EQ(home.itemPanel(), nullptr);
    EXPECT_FALSE(downloads.isDownloading());
    // A late progress report finds no panel.
    Q_EMIT downloads.progress(1, 2);
    EXPECT_EQ(popUps.count(), 0);
}

// The flow's states, step by step ------------------------------------------------------------

enum class Step {
    Choose,
    Play,
    LastByte,
    Installed,
    OtherInstalled,
    DownloadFails,
    // The installation fails for a passing cause (no room), or the package is refused.
    InstallFails,
    PackageRefused,
    // The service answers that the package the installer refused is still the one it has.
    RefusedPackageUnchanged,
    // The partial file cannot take the bytes: the phone is full.
    DownloadFindsNoRoom,
    Close,
    Back,
};

using State = ::ItemFlow::State;

struct FlowCase {
    const char *name;
    const char *status;
    QList<Step> steps;
    QList<State> states;
    // The no-internet notices that open on the way.
    int notices = 0;
    // The notices shown over the panel, in order.
    QStringList told = {};
};

const QString CannotOpen = u"این مورد باز نمی\u200cشه!"_s;
const QString NoRoom = u"جای خالی گوشی کافی نیست!"_s;

class ItemFlowStateTest : public ItemFlowTest, public testing::WithParamInterface<FlowCase> {
protected:
    void apply(HomePanelScreen &home, Step step) {
        switch (step) {
        case Step::Choose:
            choose(home);
            break;
        case Step::Play:
            home.itemPanel()->playClicked();
            break;
        case Step::LastByte:
            Q_EMIT downloads.progress(1000, 1000);
            break;
        case Step::Installed:
            db.updateItemStatus(s("7"), s("ready"));
            Q_EMIT installer.complete(s("7"));
            break;
        case Step::OtherInstalled:
            Q_EMIT installer.complete(s("8"));
            break;
        case Step::DownloadFails:
            Q_EMIT downloads.ioError(s("broken"), s("7"));
            break;
        case Step::InstallFails:
            Q_EMIT installer.ioError(s("not enough space"), s("7"));
            break;
        case Step::PackageRefused:
            Q_EMIT installer.refused(s("7"));
            Q_EMIT installer.ioError(s("refused"), s("7"));
            break;
        case Step::RefusedPackageUnchanged:
            Q_EMIT downloads.refused(s("7"));
            break;
        case Step::DownloadFindsNoRoom:
            Q_EMIT downloads.storageFailed(s("7"));
            Q_EMIT downloads.ioError(s("cannot write: No space left on device"), s("7"));
            break;
        case Step::Close:
            home.itemPanel()->backButtonClicked();
            break;
        case Step::Back:
            Q_EMIT home.getPlayer()->playerBack();
            break;
        }
    }
};

TEST_P(ItemFlowStateTest, EachStepMovesTheFlowAsItsDiagramSays) {
    const FlowCase &c = GetParam();
    HomePanelScreen &home = startWith(QLatin1String(c.status));
    ::ItemFlow &flow = *home.itemFlow();
    QList<State> states;
    int notices = 0;
    QStringList told;
    // The screen is torn down after this body; its last signals must not reach these locals.
    const QObject listening;
    QObject::connect(&flow, &::ItemFlow::stateChanged, &listening,
                     [&](State state) { states << state; });
    QObject::connect(&popUps, &PopUpManager::topmostChanged, &listening, [&] {
        notices += qobject_cast<NoInternetPanel *>(popUps.topmost()) ? 1 : 0;
        if (auto *toast = qobject_cast<Toast *>(popUps.topmost()))
            told << toast->message();
    });
    for (const Step step : c.steps)
        apply(home, step);
    EXPECT_EQ(states, c.states);
    EXPECT_EQ(flow.state(), c.states.isEmpty() ? State::Idle : c.states.last());
    EXPECT_EQ(notices, c.notices);
    EXPECT_EQ(told, c.told);
    // The panel exists exactly in the states that show it.
    const bool panelShown = flow.state() == State::PanelOpen ||
                            flow.state() == State::Downloading || flow.state() == State::Installing;
    EXPECT_EQ(home.itemPanel() != nullptr, panelShown);
    if (home.itemPanel()) {
        EXPECT_EQ(home.itemPanel()->downloadMode(), flow.state() != State::PanelOpen);
    }
    EXPECT_EQ(home.getPlayer() != nullptr, flow.state() == State::Playing);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, ItemFlowStateTest,
    testing::Values(
        FlowCase{"ReadyItemPlaysAtOnce",
                 "ready",
                 {Step::Choose, Step::Play, Step::Back},
                 {State::PanelOpen, State::Playing, State::Idle}},
        FlowCase{
            "DownloadInstallPlay",
            "download",
            {Step::Choose, Step::Play, Step::LastByte, Step::Installed, Step::Back},
            {State::PanelOpen, State::Downloading, State::Installing, State::Playing, State::Idle}},
        FlowCase{"AnInterruptedInstallationDownloadsAgain",
                 "install",
                 {Step::Choose, Step::Play},
                 {State::PanelOpen, State::Downloading}},
        FlowCase{"DownloadFailureBackToThePlayButton",
                 "download",
                 {Step::Choose, Step::Play, Step::DownloadFails},
                 {State::PanelOpen, State::Downloading, State::PanelOpen},
                 1},
        FlowCase{"InstallationFailureBackToThePlayButton",
                 "download",
                 {Step::Choose, Step::Play, Step::LastByte, Step::InstallFails},
                 {State::PanelOpen, State::Downloading, State::Installing, State::PanelOpen},
                 0,
                 {NoRoom}},
        FlowCase{"RefusedPackageBackToThePlayButton",
                 "download",
                 {Step::Choose, Step::Play, Step::LastByte, Step::PackageRefused},
                 {State::PanelOpen, State::Downloading, State::Installing, State::PanelOpen},
                 0,
                 {CannotOpen}},
        FlowCase{"DownloadWithoutRoomBackToThePlayButton",
                 "download",
                 {Step::Choose, Step::Play, Step::DownloadFindsNoRoom},
                 {State::PanelOpen, State::Downloading, State::PanelOpen},
                 0,
                 {NoRoom}},
        FlowCase{"UnchangedRefusedPackageBackToThePlayButton",
                 "install",
                 {Step::Choose, Step::Play, Step::RefusedPackageUnchanged},
                 {State::PanelOpen, State::Downloading, State::PanelOpen},
                 0,
                 {CannotOpen}},
        FlowCase{"RetryAfterAFailure",
                 "download",
                 {Step::Choose, Step::Play, Step::DownloadFails, Step::Play},
                 {State::PanelOpen, State::Downloading, State::PanelOpen, State::Downloading},
                 1},
        FlowCase{"AnotherItemsInstallationPlaysNothing",
                 "download",
                 {Step::Choose, Step::Play, Step::LastByte, Step::OtherInstalled},
                 {State::PanelOpen, State::Downloading, State::Installing}},
        FlowCase{"ClosingWhileDownloading",
                 "download",
                 {Step::Choose, Step::Play, Step::Close},
                 {State::PanelOpen, State::Downloading, State::Idle}},
        FlowCase{"ClosingWhileInstallingPlaysNothingLater",
                 "download",
                 {Step::Choose, Step::Play, Step::LastByte, Step::Close, Step::Installed},
                 {State::PanelOpen, State::Downloading, State::Installing, State::Idle}},
        FlowCase{"AnInstallationFailingWithThePanelClosedTellsNobody",
                 "download",
                 {Step::Choose, Step::Play, Step::LastByte, Step::Close, Step::InstallFails},
                 {State::PanelOpen, State::Downloading, State::Installing, State::Idle}},
        FlowCase{"APackageRefusedWithThePanelClosedTellsNobody",
                 "download",
                 {Step::Choose, Step::Play, Step::LastByte, Step::Close, Step::PackageRefused},
                 {State::PanelOpen, State::Downloading, State::Installing, State::Idle}}),
    [](const auto &info) { return std::string(info.param.name); });

// A failed installation, with the real installer ---------------------------------------------

struct InstallFailureCase {
    const char *name;
    // A package the installer refuses (not a zip at all), or a sound one that fails because
    // the item folders cannot be made, a passing cause.
    bool refused;
    // The panel is closed before the installation fails.
    bool closedFirst;
};

class InstallFailureTest : public ItemFlowTest,
                           public testing::WithParamInterface<InstallFailureCase> {
protected:
    void TearDown() override {
        QFile::remove(itemsFolder());
        ItemFlowTest::TearDown();
    }
};

TEST_P(InstallFailureTest, BringsBackThePlayButtonAndKeepsOnlyAPackageWorthRetrying) {
    const InstallFailureCase &c = GetParam();
    // The item was downloaded before; its package waits in "cache/".
    HomePanelScreen &home = startWith(s("install"));
    if (c.refused) {
        ASSERT_TRUE(writeBytes(package(), "not a package"));
    } else {
        ASSERT_TRUE(writeSoundPackage());
        QDir(itemsFolder()).removeRecursively();
        ASSERT_TRUE(writeBytes(itemsFolder(), "a file where the item folders belong"));
    }
    EventRecorder installs(installer,
                           {Event(&PackageManager::complete), Event(&PackageManager::ioError)});
    ItemPanel *panel = choose(home);
    panel->playClicked();
    // The kept package is installed again, not downloaded.
    EXPECT_EQ(home.itemFlow()->state(), ::ItemFlow::State::Installing);
    EXPECT_FALSE(downloads.isDownloading());
    if (c.closedFirst)
        panel->backButtonClicked();
    ASSERT_TRUE(installerAnswered(installs));
    ASSERT_EQ(installs.events().back().type, Event(&PackageManager::ioError));

    if (c.closedFirst) {
        EXPECT_EQ(popUps.count(), 0);
        EXPECT_EQ(home.itemFlow()->state(), ::ItemFlow::State::Idle);
    } else {
        // The user is told what went wrong, over the panel: not the network.
        EXPECT_FALSE(panel->downloadMode());
        auto *notice = topmost<Toast>();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->message(), c.refused ? CannotOpen : NoRoom);
        notice->close();
        EXPECT_EQ(popUps.topmost(), panel);
        panel->backButtonClicked();
    }
    EXPECT_EQ(QFileInfo::exists(package()), !c.refused);
    EXPECT_EQ(db.getItem(s("7"))->status, s("install"));
    runDeferredDeletes();

    // The next attempt: a refused package is downloaded anew; a kept one, its cause gone,
    // installs and plays without a download.
    QFile::remove(itemsFolder());
    choose(home)->playClicked();
    if (c.refused) {
        EXPECT_EQ(home.itemFlow()->state(), ::ItemFlow::State::Downloading);
        EXPECT_TRUE(downloads.isDownloading());
        return;
    }
    EXPECT_EQ(home.itemFlow()->state(), ::ItemFlow::State::Installing);
    ASSERT_TRUE(installerAnswered(installs));
    EXPECT_EQ(installs.events().back().type, Event(&PackageManager::complete));
    ASSERT_NE(home.getPlayer(), nullptr);
    EXPECT_EQ(home.getPlayer()->getItemid(), s("7"));
    EXPECT_FALSE(QFileInfo::exists(package()));
}

INSTANTIATE_TEST_SUITE_P(Causes, InstallFailureTest,
                         testing::Values(InstallFailureCase{"RefusedWhileOpen", true, false},
                                         InstallFailureCase{"RefusedWhileClosed", true, true},
                                         InstallFailureCase{"PassingWhileOpen", false, false},
                                         InstallFailureCase{"PassingWhileClosed", false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Tiles of an installed item ------------------------------------------------------------------

QString flagOf(EntryListModel &entries, int row) {
    return entries.data(entries.index(row), TileListModel::FlagRole).toString();
}

struct ReadyFlagCase {
    const char *name;
    // The item is chosen in the chart panel, which stays open under the player.
    bool fromChartPanel;
};

class ReadyFlagTest : public ItemFlowTest, public testing::WithParamInterface<ReadyFlagCase> {};

TEST_P(ReadyFlagTest, TilesShowTheReadyFlagAsSoonAsTheItemIsInstalled) {
    HomePanelScreen &home = startWith(s("install"));
    ASSERT_TRUE(writeSoundPackage());
    // The row of chart "c" comes after the slider and the title bar.
    EntryListModel *row = home.page()->rows()->row(2).entries;
    ASSERT_NE(row, nullptr);
    // An old item: no flag.
    ASSERT_EQ(flagOf(*row, 0), QString());
    QSignalSpy rowChanged(row, &EntryListModel::dataChanged);

    ChartPanel *chartPanel = nullptr;
    std::unique_ptr<QSignalSpy> gridChanged;
    if (GetParam().fromChartPanel) {
        home.openChartPanel(s("c"));
        chartPanel = topmost<ChartPanel>();
        ASSERT_NE(chartPanel, nullptr);
        // Without a last login stored, the panel counts the item new: the flag at the top.
        ASSERT_EQ(flagOf(*chartPanel->entries(), 0), s("newflag"));
        gridChanged =
            std::make_unique<QSignalSpy>(chartPanel->entries(), &EntryListModel::dataChanged);
        chartPanel->itemTriggered(chartPanel->entries()->itemids().at(0));
    } else {
        choose(home);
    }
    EventRecorder installs(installer,
                           {Event(&PackageManager::complete), Event(&PackageManager::ioError)});
    home.itemPanel()->playClicked();
    ASSERT_TRUE(installerAnswered(installs));
    ASSERT_EQ(installs.events().back().type, Event(&PackageManager::complete));
    ASSERT_NE(home.getPlayer(), nullptr);

    // The views hear of the fields that changed: the flag, and where it sits if it moved.
    ASSERT_EQ(rowChanged.count(), 1);
    EXPECT_EQ(rowChanged.at(0).at(2).value<QList<int>>(), QList<int>{TileListModel::FlagRole});
    EXPECT_EQ(flagOf(*row, 0), s("readyflag"));
    if (chartPanel) {
        ASSERT_EQ(gridChanged->count(), 1);
        EXPECT_EQ(gridChanged->at(0).at(2).value<QList<int>>(),
                  (QList<int>{TileListModel::FlagRole, TileListModel::FlagAtTopRole}));
        EXPECT_EQ(flagOf(*chartPanel->entries(), 0), s("readyflag"));
    }
    // Back from the player, the screen below shows the item ready.
    Q_EMIT home.getPlayer()->playerBack();
    EXPECT_EQ(flagOf(*row, 0), s("readyflag"));
}

INSTANTIATE_TEST_SUITE_P(Screens, ReadyFlagTest,
                         testing::Values(ReadyFlagCase{"HomeRow", false},
                                         ReadyFlagCase{"ChartPanel", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
