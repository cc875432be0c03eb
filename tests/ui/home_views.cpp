/*
 * Runs the whole application once against a local development server and checks its home screen
 * from the outside, by finding QML items by object name, sending clicks and back presses, and
 * comparing what is shown with the models and the database. A global environment starts the
 * application before the first test and stops it after the last, and the tests share one window,
 * engine, server and warning list through static members. A test therefore has to leave the home
 * screen as it found it, and the fixture's tear-down closes what is still open. A typical test
 * opens something, lets settle() wait for images and save a picture, checks items, and ends in
 * closeAll(), which turns collected QML warnings into failures.
 */
#include "AppText.h"
#include "Pelorin.h"
#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Database.h"
#include "elements/Game.h"
#include "elements/Root.h"
#include "elements/dialogs/ChartPanel.h"
#include "elements/dialogs/ItemPanel.h"
#include "elements/dialogs/NoInternetPanel.h"
#include "elements/dialogs/UpdatePanel.h"
#include "elements/home/HomePage.h"
#include "elements/home/HomePageModel.h"
#include "elements/screens/HomePanelScreen.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Callout.h"
#include "engine/ui/PopUpManager.h"
#include "support/DevServer.h"
#include "support/TestStorage.h"
#include "support/ViewTestSupport.h"
#include "utils/Configuration.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

QString s(const char *text) {
    return QString::fromUtf8(text);
}

// The real application at the default 1080 × 1920 profile (a 360 × 640 stage) against the
// development service with the sample catalogue.
class HomeViews : public testing::Test {
public:
    // Brings the application up in a fixed order: storage, running server, application settings
    // that point at that server, font, engine, scene. The ASSERT macros only return from this
    // function, so a failed step leaves the later members null.
    static void startApplication() {
        storage = new TestStorage;
        server = new DevServer(QStringLiteral(PELORIN_CATALOGUE_DIR));
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        server->configureApplication();
        ASSERT_TRUE(AppText::loadFont());

        engine = new QQmlApplicationEngine;
        // Collecting begins before the scene is loaded, so warnings raised while the QML is being
        // built land in the same list as later ones.
        collectWarnings(*engine, warnings);
        Pelorin *pelorin = Pelorin::instance();
        ASSERT_TRUE(pelorin->start(*engine, QSize(4000, 4000)));
        QSignalSpy phases(pelorin, &Pelorin::phaseChanged);
        // The phase is read before each wait, so a phase already reached is not waited for, and
        // intermediate phases just go round the loop again. The 20 seconds are for one change, not
        // for the whole start.
        while (pelorin->phase() != Pelorin::Phase::MainSceneShown)
            ASSERT_TRUE(phases.wait(20000));
        // value(0) gives null for an empty list, so a scene that failed to load ends in the
        // assertion below and not in an out-of-range access.
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        ASSERT_NE(window, nullptr);
        // The home page is built when the login's answer is stored.
        HomePageModel *rows = home().page()->rows();
        QSignalSpy built(rows, &HomePageModel::countChanged);
        while (rows->count() == 0)
            ASSERT_TRUE(built.wait(20000));
    }

    // Takes things down in the reverse order of their creation: pop-ups and scene first, then the
    // engine they were built with, then the server and the storage.
    static void stopService() {
        PopUpManager::instance()->removeAllPopUps();
        // The scene and its views go while the application is still there.
        Root::instance()->showScene(QString());
        // Objects released with deleteLater() normally wait for the event loop, which no longer
        // runs here. Sending the deferred deletions by hand destroys them while the engine still
        // exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The window is one of the engine's root objects and goes with it, so it must not be
        // touched after this.
        delete engine;
        engine = nullptr;
        delete server;
        server = nullptr;
        delete storage;
        storage = nullptr;
    }

protected:
    // Runs even when an assertion ended the test early, so pop-ups left open do not reach the next
    // test.
    void TearDown() override { closeAll(); }

    // Takes every pop-up away as the application does, which shows the home screen again. The
    // pop-up layer's teardown of a view is not what these tests look at, so what it reports is
    // dropped after the views' own warnings were checked.
    static void closeAll() {
        checkWarnings();
        home().closeAllPopUps();
        dropTeardownWarnings();
    }
    // Presses the back key once. Warnings are checked first because dropTeardownWarnings() empties
    // the list, and a warning from before the press would vanish with it.
    static void pressBack() {
        checkWarnings();
        BackKey::instance()->press();
        dropTeardownWarnings();
    }
    // Reports each collected warning as a non-fatal failure, so the test goes on, and clears the
    // list so that none is reported twice or blamed on a later test.
    static void checkWarnings() {
        for (const QQmlError &warning : std::as_const(warnings))
            ADD_FAILURE() << warning.toString().toStdString();
        warnings.clear();
    }
    // Runs the pending deletions, then the events they give rise to, and clears the list last so
    // that warnings from both steps are dropped. It cannot tell those from earlier ones, so
    // anything not yet passed to checkWarnings() is lost as well.
    static void dropTeardownWarnings() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        warnings.clear();
    }

    // Dereferences the game and its home screen unchecked, so it is usable only between the end of
    // startApplication() and the start of stopService().
    static HomePanelScreen &home() { return *Root::instance()->game()->homeScreen(); }
    static QQuickItem *stage() { return window->contentItem(); }

    // Waits for the shown images named so to finish loading from the service, then saves a
    // picture of the window.
    static QImage settle(const QStringList &imageNames, const char *file) {
        // Polls while events keep being processed, for up to 20 seconds. With no names, or with no
        // such image shown, the condition holds at once. Only the loading state holds it back, so
        // an image that ended in an error also counts as finished.
        const bool loaded = QTest::qWaitFor(
            [&] {
                for (const QString &name : imageNames) {
                    for (QQuickItem *image : shownItems(stage(), name)) {
                        const int status = image->property("status").toInt();
                        if (status == 2) // Loading
                            return false;
                    }
                }
                return true;
            },
            20000);
        EXPECT_TRUE(loaded);
        // The last loads reach the scene graph with the next frame.
        EXPECT_TRUE(waitForNextFrame(*window));
        const QImage frame = window->grabWindow();
        QDir().mkpath(QStringLiteral(PELORIN_BINARY_DIR "/screenshots"));
        frame.save(QStringLiteral(PELORIN_BINARY_DIR "/screenshots/") + QLatin1String(file));
        return frame;
    }

    static QString labelOf(QQuickItem *item) { return item->property("label").toString(); }

    // Static because the test framework makes a new fixture object for each test while the
    // application has to outlive them all.
    static inline TestStorage *storage = nullptr;
    static inline DevServer *server = nullptr;
    static inline QQmlApplicationEngine *engine = nullptr;
    static inline QQuickWindow *window = nullptr;
    static inline QList<QQmlError> warnings;
};

TEST_F(HomeViews, HomeScreenShowsTheSliderAndChartRowsWithTheFirstItemAtTheRight) {
    const QImage frame = settle({s("thumbnail"), s("slide"), s("flag")}, "home_screen.png");
    ASSERT_EQ(frame.size(), QSize(1080, 1920));
    // The header's white strip, and the purple of the glow or slides below it.
    EXPECT_EQ(frame.pixelColor(540, 10), QColor(Qt::white));

    const QList<QQuickItem *> rows = shownItems(stage(), s("chartRow"));
    ASSERT_FALSE(rows.isEmpty());
    // The rightmost name in the first chart row is the chart's first item.
    Database &db = *Pelorin::instance()->database();
    // The comparison below holds only if the first chart row found on the page is the one for this
    // chart. The chart also needs at least one item, as first() must not be called on an empty
    // list.
    const auto chart = db.getChart(s("stories"));
    ASSERT_TRUE(chart);
    const auto firstItem = db.getItem(chart->items.first());
    ASSERT_TRUE(firstItem);
    const QString firstName = firstItem->name;
    QQuickItem *rightmost = nullptr;
    qreal right = -1;
    // Compares right edges in window coordinates, because each label's own x is relative to its
    // tile. With right edges at 340, 700 and 1060 the label ending at 1060 is kept.
    for (QQuickItem *name : shownItems(rows.first(), s("name"))) {
        const qreal x = name->mapToScene(QPointF(name->width(), 0)).x();
        if (x > right) {
            right = x;
            rightmost = name;
        }
    }
    ASSERT_NE(rightmost, nullptr);
    EXPECT_EQ(labelOf(rightmost), firstName);
    EXPECT_FALSE(shownItems(stage(), s("sliderGlow")).isEmpty());
    EXPECT_EQ(shownItems(stage(), s("settingsButton")).size(), 1);
}

TEST_F(HomeViews, ItemPanelShowsTheItemAboveTheHomeScreen) {
    // Calls the page directly instead of clicking, so this test depends on no tile position.
    home().page()->itemChosen(s("101"));
    ASSERT_NE(home().itemPanel(), nullptr);
    // The first panel ever built shows the play hint above it, at the play button.
    settle({s("thumbnail")}, "home_item_panel_hint.png");
    // The two pop-ups are the panel and the hint on top of it. As the hint comes only with the
    // first panel, this test expects that no item panel was opened before it in the run.
    ASSERT_EQ(PopUpManager::instance()->count(), 2);
    // Back takes away only the topmost pop-up, so the first press removes the hint and leaves the
    // panel, and the later one closes the panel itself.
    pressBack();
    ASSERT_EQ(PopUpManager::instance()->topmost(), home().itemPanel());
    settle({s("thumbnail")}, "home_item_panel.png");
    EXPECT_EQ(shownItems(stage(), s("playButton")).size(), 1);
    // Download mode swaps the play button for the progress bar, which is why the two counts below
    // are checked together.
    home().itemPanel()->gotoDownloadMode();
    home().itemPanel()->setProgress(0.4);
    settle({}, "home_item_panel_download.png");
    EXPECT_EQ(shownItems(stage(), s("progressBar")).size(), 1);
    EXPECT_EQ(shownItems(stage(), s("playButton")).size(), 0);
    pressBack();
    EXPECT_EQ(home().itemPanel(), nullptr);
    closeAll();
}

TEST_F(HomeViews, ChartPanelFillsItsGridFromTheService) {
    home().openChartPanel(s("sleep"));
    auto *panel = qobject_cast<ChartPanel *>(PopUpManager::instance()->topmost());
    ASSERT_NE(panel, nullptr);
    QSignalSpy filled(panel, &ChartPanel::filledChanged);
    // filled() is asked first because the panel may have been filled before the spy existed.
    // Waiting for the signal alone would then run into the timeout.
    ASSERT_TRUE(panel->filled() || filled.wait(20000));
    settle({s("thumbnail"), s("flag")}, "home_chart_panel.png");
    EXPECT_EQ(shownItems(stage(), s("waitLabel")).size(), 0);
    // The open chart panel hides the home screen, and going back has to show it again at once,
    // without a turn of the event loop.
    EXPECT_FALSE(home().isVisible());
    checkWarnings();
    panel->onBackButton();
    EXPECT_TRUE(home().isVisible());
    closeAll();
}

TEST_F(HomeViews, ATouchOnAChartPanelTileAsksForItsItem) {
    home().openChartPanel(s("sleep"));
    auto *panel = qobject_cast<ChartPanel *>(PopUpManager::instance()->topmost());
    ASSERT_NE(panel, nullptr);
    QSignalSpy filled(panel, &ChartPanel::filledChanged);
    ASSERT_TRUE(panel->filled() || filled.wait(20000));
    QQuickItem *grid = nullptr;
    QQuickItem *tile = nullptr;
    // The grid makes its cells during layout, so grid and cells are looked up afresh on each try.
    // Children of the content item without a stored property read as false and are passed over.
    // With several matches the last one is used.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        grid = shownItems(stage(), s("chartGrid")).value(0);
        if (!grid)
            return false;
        for (QQuickItem *cell : grid->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (cell->property("stored").toBool())
                tile = cell;
        }
        return tile != nullptr;
    }));
    const QString itemid = tile->property("itemid").toString();
    // Without this, an empty id on both sides would make the final comparison pass.
    ASSERT_FALSE(itemid.isEmpty());
    QSignalSpy triggered(panel, &ChartPanel::triggered);
    // Clicks the middle of the tile, converted to window coordinates. A tile of 300 × 360 at (30,
    // 400) is clicked at (180, 580).
    QTest::mouseClick(window, Qt::LeftButton, {},
                      tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint());
    // Exactly one signal is required, so a click handled twice fails too. The next line reads the
    // first argument of that first signal.
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered.value(0).value(0).toString(), itemid);
    checkWarnings();
    closeAll();
}

struct TouchCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char *name;
    // The strip, and the delegates' label that names the item (none for a slide).
    const char *strip;
    // Null skips the comparison of the shown label with the item's name in the database.
    const char *nameLabel;
};

class HomeTouchViews : public HomeViews, public testing::WithParamInterface<TouchCase> {};

TEST_P(HomeTouchViews, ATouchOnAnEntryAsksForItsItemById) {
    const TouchCase &c = GetParam();
    // A delegate wholly shown, so that the touch reaches it, once the page is laid out.
    QQuickItem *entry = nullptr;
    // Looks for an entry that has an item id and lies completely within the part of the strip that
    // is on the window. In a window 1080 wide, a tile reaching from 900 to 1200 is passed over, as
    // its middle or edge could be out of reach.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem *strip = shownItems(stage(), QLatin1String(c.strip)).value(0);
        if (!strip)
            return false;
        const QRectF onWindow = QRectF(QPointF(0, 0), window->size())
                                    .intersected(strip->mapRectToScene(strip->boundingRect()));
        for (QQuickItem *cell :
             strip->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (!cell->property("itemid").toString().isEmpty() &&
                onWindow.contains(cell->mapRectToScene(cell->boundingRect())))
                entry = cell;
        }
        return entry != nullptr;
    }));
    const QString itemid = entry->property("itemid").toString();
    if (c.nameLabel) {
        // The tile touched shows that item.
        const auto item = Pelorin::instance()->database()->getItem(itemid);
        ASSERT_TRUE(item);
        // The search starts at the touched entry and not at the stage, so only that tile's own
        // label is found.
        const QList<QQuickItem *> names = shownItems(entry, QLatin1String(c.nameLabel));
        ASSERT_EQ(names.size(), 1);
        EXPECT_EQ(labelOf(names.first()), item->name);
    }
    QSignalSpy requested(home().page(), &HomePage::itemRequested);
    QTest::mouseClick(
        window, Qt::LeftButton, {},
        entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.value(0).value(0).toString(), itemid);
    // With no panel open the left side is an empty string, which differs from the id, so the test
    // fails here instead of dereferencing null.
    EXPECT_EQ(home().itemPanel() ? home().itemPanel()->getItemid() : QString(), itemid);
    checkWarnings();
    closeAll();
}

INSTANTIATE_TEST_SUITE_P(Entries, HomeTouchViews,
                         testing::Values(TouchCase{"RowTile", "chartRow", "name"},
                                         TouchCase{"Slide", "slider", nullptr}),
                         [](const auto &info) { return std::string(info.param.name); });

// The show-all hint of a chart row: its title bar goes out of the view and is destroyed while
// the row stays, then comes back as a new title bar beside the same row.
TEST_F(HomeViews, TheShowAllHintWaitsForALiveButtonAndThenPointsAtIt) {
    // The settings are shared with the other tests, so the old sections are kept and put back at
    // the end. Until then only the show-all hint is still due.
    const QString sections = Pelorin::instance()->settings()->tutorSections();
    Pelorin::instance()->settings()->setTutorSections(s("showall"));
    QQuickItem *page = shownItems(stage(), s("homePage")).value(0);
    ASSERT_NE(page, nullptr);
    // A view that keeps nothing beyond its edges recycles the title bar at once.
    page->setProperty("cacheBuffer", 0);

    const HomePageModel &rows = *home().page()->rows();
    int rowIndex = -1;
    // Finds the first chart row that directly follows a title bar. The index starts at 1 because
    // the row before is read, and the loop ends once a match is found. For a slider, a title bar
    // and a chart row the result is 2; with no match it stays −1 and the assertion fails.
    for (int i = 1; i < rows.count() && rowIndex < 0; ++i) {
        if (rows.row(i).kind == HomePageModel::Kind::ChartRow &&
            rows.row(i - 1).kind == HomePageModel::Kind::TitleBar)
            rowIndex = i;
    }
    ASSERT_GT(rowIndex, 0);
    const QString chartid = rows.row(rowIndex).chartid;
    // Finds the button through the chart id of its parent. It is searched anew on each call,
    // because the title bar is destroyed and rebuilt during the test and a kept pointer would
    // dangle.
    const auto showAllButton = [&]() -> QQuickItem * {
        for (QQuickItem *button : shownItems(page, s("showAllButton"))) {
            if (button->parentItem()->property("chartid").toString() == chartid)
                return button;
        }
        return nullptr;
    };
    const auto strip = [&]() -> QQuickItem * {
        for (QQuickItem *row : shownItems(page, s("chartRow"))) {
            if (row->parentItem()->property("chartid").toString() == chartid)
                return row;
        }
        return nullptr;
    };
    // Makes the list apply its new position at once, then carries out the deferred deletions, so
    // that a recycled title bar is really gone before the next lookup. This also empties the
    // warning list.
    const auto layOut = [&] {
        QMetaObject::invokeMethod(page, "forceLayout");
        dropTeardownWarnings();
    };

    // Puts the chart row at the upper edge of the view, which leaves its title bar just above it.
    QMetaObject::invokeMethod(page, "positionViewAtIndex", Q_ARG(int, rowIndex),
                              Q_ARG(int, 0 /* ListView.Beginning */));
    layOut();
    // Two units further, the title bar no longer even touches the edge of the view, while the row
    // stays in it.
    page->setProperty("contentY", page->property("contentY").toReal() + 2);
    layOut();
    // A guarded pointer turns null if the row is destroyed, so the later comparison with strip()
    // shows whether the same row lived on.
    QPointer<QQuickItem> row = strip();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(showAllButton(), nullptr) << "the title bar is still built";

    // Emits the signal a finished scroll would give. With no button to point at, no hint may open,
    // and the hint has to stay due for a later time.
    QMetaObject::invokeMethod(row, "movementEnded");
    EXPECT_EQ(PopUpManager::instance()->count(), 0);
    EXPECT_TRUE(Pelorin::instance()->settings()->needTutor(s("showall")));

    // Together with the earlier step of 2 this leaves the view 118 units above the row's top,
    // enough for the title bar to be built again while the row remains.
    page->setProperty("contentY", page->property("contentY").toReal() - 120);
    layOut();
    QQuickItem *button = showAllButton();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(strip(), row.data()) << "the row was rebuilt with its title bar";

    QMetaObject::invokeMethod(row, "movementEnded");
    auto *callout = qobject_cast<Callout *>(PopUpManager::instance()->topmost());
    ASSERT_NE(callout, nullptr);
    // Showing the hint uses it up, so it is no longer due.
    EXPECT_FALSE(Pelorin::instance()->settings()->needTutor(s("showall")));
    // The anchor in stage units: the window shows the stage scaled to its width.
    const qreal toStage = qreal(Pelorin::instance()->metrics().stageWidth) / window->width();
    const QRectF onWindow = button->mapRectToScene(button->boundingRect());
    const QRectF expected(onWindow.topLeft() * toStage, onWindow.size() * toStage);
    EXPECT_NEAR(callout->anchorRect().x(), expected.x(), 1);
    EXPECT_NEAR(callout->anchorRect().y(), expected.y(), 1);
    EXPECT_NEAR(callout->anchorRect().width(), expected.width(), 1);
    settle({}, "home_showall_hint.png");

    closeAll();
    // The page lives on for the tests that follow, so it goes back to the top and again keeps
    // delegates beyond its edges.
    page->setProperty("contentY", 0);
    page->setProperty("cacheBuffer", 320);
    layOut();
    Pelorin::instance()->settings()->setTutorSections(sections);
}

// The home page's list, its rows and slider, and the chart panel's grid: a flick keeps 0.994 of
// its speed per millisecond, so it glides v·τ with τ = −1 / ln 0.994 ms. Qt's constant
// deceleration gives the same glide for a flick of half the fastest speed.
TEST_F(HomeViews, ListsGlideAsFarAsTheRateOf0994PerMillisecondCarriesAMiddlingFlick) {
    // The home page's rows and slider are made by its list once it lays out after the build.
    const auto made = [&](const QString &name) {
        const QList<QQuickItem *> items = visualDescendants(stage());
        return std::any_of(items.begin(), items.end(),
                           [&](const QQuickItem *item) { return item->objectName() == name; });
    };
    // Both kinds have to exist before the chart panel opens, since the panel hides the home
    // screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return made(s("chartRow")) && made(s("slider")); }, 20000));
    home().openChartPanel(s("sleep"));
    auto *panel = qobject_cast<ChartPanel *>(PopUpManager::instance()->topmost());
    ASSERT_NE(panel, nullptr);
    QSignalSpy filled(panel, &ChartPanel::filledChanged);
    ASSERT_TRUE(panel->filled() || filled.wait(20000));
    // ln 0.994 is about −0.00602, which gives a τ of about 166.2 ms, or 0.1662 s.
    const double tauSeconds = -1 / std::log(0.994) / 1000;
    QStringList checked;
    // Walks all descendants and not just the shown ones, because the home page is hidden behind
    // the open chart panel but its lists have to be checked as well.
    for (QQuickItem *item : visualDescendants(stage())) {
        const QString name = item->objectName();
        if (name != u"homePage" && name != u"chartRow" && name != u"slider" && name != u"chartGrid")
            continue;
        SCOPED_TRACE(name.toStdString());
        const double fastest = item->property("maximumFlickVelocity").toDouble();
        const double deceleration = item->property("flickDeceleration").toDouble();
        EXPECT_EQ(fastest, 2500);
        const double v = fastest / 2;
        // Under constant deceleration a flick covers v² / (2a). At v = 1250 the wanted glide is
        // 1250 × 0.1662, about 207.7 pixels, which needs a deceleration of about 3761. Changing
        // the fastest speed of a list therefore means changing its deceleration too.
        EXPECT_NEAR(v * v / (2 * deceleration), v * tauSeconds, 0.5);
        if (!checked.contains(name))
            checked << name;
    }
    checked.sort();
    // A list that was never found would be skipped silently by the loop, so the names met are
    // compared with the full set. Several chart rows count once.
    EXPECT_EQ(checked, (QStringList{s("chartGrid"), s("chartRow"), s("homePage"), s("slider")}));
    panel->onBackButton();
    closeAll();
}

// The header's three buttons and a title bar's "همه" and title each answer a finger up to the
// edges of a touch area of at least 9 mm both ways around their drawing (the phone has 480 dpi),
// and not beyond.
TEST_F(HomeViews, HeaderButtonsAndShowAllAnswerAFingerUpToTheEdgesOfTheirTouchAreas) {
    settle({}, "home_touch.png");
    // At 25.4 mm to the inch this is about 170.1 window pixels.
    const double nineMillimetres = 9 / 25.4 * 480;
    for (const char *name :
         {"settingsButton", "likeButton", "instagramButton", "showAllButton", "titleButton"}) {
        SCOPED_TRACE(name);
        QQuickItem *button = shownItems(stage(), s(name)).value(0);
        ASSERT_NE(button, nullptr);
        const QRectF drawing = button->mapRectToScene(button->boundingRect());
        // The touch area is given in the button's own coordinates and may reach beyond its
        // drawing, so it is mapped to the window separately.
        const QRectF area = button->mapRectToScene(button->property("touchArea").toRectF());
        EXPECT_TRUE(area.contains(drawing));
        EXPECT_GE(area.width(), nineMillimetres - 0.01);
        EXPECT_GE(area.height(), nineMillimetres - 0.01);
        for (const auto &[inside, outside] : edgePoints(area, 1)) {
            for (const auto &[point, pressed] : {std::pair{inside, true}, {outside, false}}) {
                // A touch area may extend past the window's edge, where no finger can land, so
                // such points are left out.
                if (!QRectF(QPointF(0, 0), window->size()).contains(point))
                    continue;
                QTest::mousePress(window, Qt::LeftButton, {}, point.toPoint());
                // Read between press and release, because the button counts as pressed only while
                // the finger is down.
                EXPECT_EQ(button->property("pressed").toBool(), pressed)
                    << point.x() << "," << point.y();
                QTest::mouseRelease(window, Qt::LeftButton, {}, point.toPoint());
                // What the touch opened goes again.
                closeAll();
            }
        }
    }
}

// One application and one service for every test of the program.
class HomeViewsEnvironment : public testing::Environment {
public:
    // Runs before the first test. A fatal failure in here keeps the test framework from running
    // the tests at all.
    void SetUp() override { HomeViews::startApplication(); }
    void TearDown() override { HomeViews::stopService(); }
};
// The framework takes ownership of the environment, so it is not deleted here. The variable exists
// only so that the registration happens during static initialisation, before the tests are run.
const auto *const environment = testing::AddGlobalTestEnvironment(new HomeViewsEnvironment);

struct DialogCase {
    const char *name;
    // A plain function pointer, so the lambdas in the table below cannot capture anything and get
    // the home screen as their argument.
    void (*open)(HomePanelScreen &);
};

class HomeDialogViews : public HomeViews, public testing::WithParamInterface<DialogCase> {};

TEST_P(HomeDialogViews, DialogsRenderWithoutWarnings) {
    GetParam().open(home());
    ASSERT_GT(PopUpManager::instance()->count(), 0);
    // No image is waited for, but settle() still waits for the next frame, so the dialog has been
    // drawn before it is looked at. The name of the case keeps the pictures apart.
    settle({}, (std::string("home_dialog_") + GetParam().name + ".png").c_str());
    EXPECT_FALSE(shownItems(stage(), s("dialogTitle")).isEmpty());
    // This is where the absence of warnings is tested: closeAll() reports what the dialog's view
    // raised before it takes the dialog away.
    closeAll();
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, HomeDialogViews,
    testing::Values(DialogCase{"like", [](HomePanelScreen &h) { h.likeClicked(); }},
                    DialogCase{"instagram", [](HomePanelScreen &h) { h.instagramClicked(); }},
                    DialogCase{"settings", [](HomePanelScreen &h) { h.settingsClicked(); }},
                    DialogCase{"exit",
                               [](HomePanelScreen &h) {
                                   Q_UNUSED(h);
                                   // Back asks about leaving only when nothing is open above the
                                   // home screen; otherwise it would close that pop-up instead.
                                   // The case relies on the previous test having closed
                                   // everything.
                                   BackKey::instance()->press();
                               }},
                    DialogCase{"update_forced",
                               [](HomePanelScreen &) {
                                   // This panel is put on the pop-up layer directly, together with
                                   // its view, and does not go through the home screen.
                                   auto *panel = new UpdatePanel(true);
                                   PopUpManager::instance()->addPopUp(panel, UpdatePanel::view());
                               }},
                    DialogCase{"update_optional",
                               [](HomePanelScreen &) {
                                   auto *panel = new UpdatePanel(false);
                                   PopUpManager::instance()->addPopUp(panel, UpdatePanel::view());
                               }},
                    DialogCase{"nointernet_blocking",
                               [](HomePanelScreen &) {
                                   auto *panel =
                                       new NoInternetPanel(false, *Pelorin::instance()->database(),
                                                           *Pelorin::instance()->api());
                                   PopUpManager::instance()->addPopUp(panel,
                                                                      NoInternetPanel::view());
                               }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
