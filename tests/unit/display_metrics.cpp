#include "core/DisplayMetrics.h"
#include "elements/DisplayBridge.h"
#include "platform/AndroidUtilities.h"
#include "support/ViewTestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

struct MetricsCase {
    int width, height;
    int scale, stageWidth, stageHeight;
    double itemRatio;
    int large, normal, small;
};

class DisplayMetricsTest : public testing::TestWithParam<MetricsCase> {};

TEST_P(DisplayMetricsTest, FollowsScreenWidth) {
    const MetricsCase c = GetParam();
    const DisplayMetrics m = DisplayMetrics::compute(QSize(c.width, c.height));
    EXPECT_EQ(m.scaleFactor, c.scale);
    EXPECT_EQ(m.stageWidth, c.stageWidth);
    EXPECT_EQ(m.stageHeight, c.stageHeight);
    EXPECT_DOUBLE_EQ(m.positionRatioX, c.stageWidth / 1080.0);
    EXPECT_DOUBLE_EQ(m.positionRatioY, c.stageHeight / 1920.0);
    EXPECT_NEAR(m.itemRatio, c.itemRatio, 0.001);
}

// The views' font sizes are DesignMetrics', made from the stage width the engine was given.
TEST_P(DisplayMetricsTest, ViewsTakeTheirFontSizesFromTheStageWidth) {
    const MetricsCase c = GetParam();
    QList<QQmlError> warnings;
    const auto engine =
        makeViewEngine(nullptr, warnings, DisplayMetrics::compute(QSize(c.width, c.height)));
    QQmlComponent component(engine.get());
    component.setData(QByteArrayLiteral(R"(
import QtQml
import Pelorin

QtObject {
    property int large: DesignMetrics.largeFontSize
    property int normal: DesignMetrics.normalFontSize
    property int small: DesignMetrics.smallFontSize
}
)"),
                      QUrl(QStringLiteral("qrc:/font_sizes_test.qml")));
    const std::unique_ptr<QObject> root(component.create());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(root->property("large").toInt(), c.large);
    EXPECT_EQ(root->property("normal").toInt(), c.normal);
    EXPECT_EQ(root->property("small").toInt(), c.small);
    EXPECT_TRUE(warnings.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Screens, DisplayMetricsTest,
                         testing::Values(MetricsCase{1080, 1920, 3, 360, 640, 1.0, 15, 11, 10},
                                         MetricsCase{720, 1280, 3, 240, 426, 0.667, 10, 7, 6},
                                         MetricsCase{480, 800, 2, 240, 400, 0.889, 10, 7, 6},
                                         MetricsCase{360, 640, 1, 360, 640, 1.0, 15, 11, 10}));

// A finger's 9 mm in stage units: the screen's pixels per millimetre over the scale factor.
TEST(TouchSize, IsNineMillimetresOnTheScreen) {
    const std::tuple<QSize, int, double> cases[] = {{{1080, 1920}, 480, 9 / 25.4 * 480 / 3},
                                                    {{720, 1280}, 320, 9 / 25.4 * 320 / 3},
                                                    {{480, 800}, 240, 9 / 25.4 * 240 / 2},
                                                    {{360, 640}, 160, 9 / 25.4 * 160}};
    for (const auto &[screen, dpi, stageUnits] : cases)
        EXPECT_DOUBLE_EQ(DisplayMetrics::compute(screen, dpi).touchSize, stageUnits) << dpi;
    // Without a density, Android's baseline: as the initial metrics have it.
    EXPECT_DOUBLE_EQ(DisplayMetrics::compute(QSize(360, 640)).touchSize,
                     DisplayMetrics().touchSize);
    EXPECT_DOUBLE_EQ(DisplayMetrics::compute(QSize(360, 640), 0).touchSize,
                     DisplayMetrics().touchSize);
}

TEST(ScaleFactor, Boundaries) {
    const std::pair<int, int> cases[] = {{360, 1}, {361, 2}, {540, 2}, {541, 3}, {1440, 3}};
    for (const auto &[width, factor] : cases)
        EXPECT_EQ(DisplayMetrics::scaleFactorFor(width), factor) << width;
}

// The Android utilities extension cannot exist on this machine; this stands in for it.
class FakeDevice : public AndroidUtilities {
public:
    bool android = true;
    bool screenPart = true;
    bool systemPart = true;
    QSize screen{1080, 1920};
    QSize stage{400, 300};
    int dpi = 480;
    int api = 30;
    int statusBar = 0;
    int inits = 0;

    bool isAndroid() const override { return android; }
    QSize nativeStageSize() const override { return stage; }
    int screenDpi() const override { return dpi; }
    bool screenSupported() const override { return screenPart; }
    QSize screenSize() const override { return screen; }
    bool systemSupported() const override { return systemPart; }
    void initSystem() override { ++inits; }
    int apiLevel() const override { return api; }
    int statusBarHeight() const override { return statusBar; }
    void setKeepAwake(bool) override {}
    bool keepAwake() const override { return false; }
};

struct StatusBarCase {
    const char *name;
    int api, dpi, bar;
    int expectedHeight;
};

class StatusBarTest : public testing::TestWithParam<StatusBarCase> {};

TEST_P(StatusBarTest, SubtractedOnlyWhenTallerThan25Dp) {
    FakeDevice device;
    device.api = GetParam().api;
    device.dpi = GetParam().dpi;
    device.statusBar = GetParam().bar;
    EXPECT_EQ(DisplayMetrics::measureScreen(device), QSize(1080, GetParam().expectedHeight));
    EXPECT_EQ(device.inits, 1);
}

INSTANTIATE_TEST_SUITE_P(Bars, StatusBarTest,
                         testing::Values(StatusBarCase{"api27_48dp", 27, 320, 96, 1920 - 96},
                                         StatusBarCase{"api27_24dp", 27, 480, 72, 1920},
                                         StatusBarCase{"api27_exactly25dp", 27, 320, 50, 1920},
                                         StatusBarCase{"api26_48dp", 26, 320, 96, 1920}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ScreenMeasurement, LandscapeReportIsTurnedToPortrait) {
    FakeDevice device;
    device.screen = QSize(1920, 1080);
    EXPECT_EQ(DisplayMetrics::measureScreen(device), QSize(1080, 1920));
}

TEST(ScreenMeasurement, FallsBackToNativeStageWithoutScreenPart) {
    FakeDevice device;
    device.screenPart = false;
    device.systemPart = false;
    EXPECT_EQ(DisplayMetrics::measureScreen(device), QSize(300, 400));
    EXPECT_EQ(device.inits, 0);
}

TEST(ScreenMeasurement, OtherSystemsUseTheNativeStageAsIs) {
    FakeDevice device;
    device.android = false;
    device.statusBar = 200;
    EXPECT_EQ(DisplayMetrics::measureScreen(device), QSize(400, 300));
}

// Each QML engine's views lay out by the metrics given to that engine, read through the Display
// singleton, and C++ items created by the engine read the same value.
TEST(DisplayBridge, EachEngineShowsTheMetricsItWasGiven) {
    const QByteArray qml = QByteArrayLiteral(R"(
import QtQml
import Pelorin

QtObject {
    property int stageWidth: Display.StageWidth
    property int stageHeight: Display.StageHeight
    property int scaleFactor: Display.ScaleFactor
    property real positionRatioX: Display.PositionRatioX
    property real touchSize: Display.TouchSize
}
)");
    struct View {
        QList<QQmlError> warnings;
        std::unique_ptr<QQmlEngine> engine;
        std::unique_ptr<QObject> root;
    };
    const auto load = [&](View &view, const DisplayMetrics &metrics) {
        view.engine = makeViewEngine(nullptr, view.warnings, metrics);
        QQmlComponent component(view.engine.get());
        component.setData(qml, QUrl(QStringLiteral("qrc:/metrics_test.qml")));
        view.root.reset(component.create());
        ASSERT_NE(view.root, nullptr) << component.errorString().toStdString();
    };
    const DisplayMetrics phone = DisplayMetrics::compute(QSize(1080, 1920), 480);
    const DisplayMetrics small = DisplayMetrics::compute(QSize(480, 800), 240);
    View first, second;
    load(first, phone);
    load(second, small);
    for (const auto &[view, metrics] : {std::pair{&first, phone}, std::pair{&second, small}}) {
        EXPECT_EQ(view->root->property("stageWidth").toInt(), metrics.stageWidth);
        EXPECT_EQ(view->root->property("stageHeight").toInt(), metrics.stageHeight);
        EXPECT_EQ(view->root->property("scaleFactor").toInt(), metrics.scaleFactor);
        EXPECT_DOUBLE_EQ(view->root->property("positionRatioX").toDouble(), metrics.positionRatioX);
        EXPECT_DOUBLE_EQ(view->root->property("touchSize").toDouble(), metrics.touchSize);
        EXPECT_EQ(DisplayBridge::metrics(view->engine.get()), metrics);
        EXPECT_TRUE(view->warnings.isEmpty());
    }
}

} // namespace
