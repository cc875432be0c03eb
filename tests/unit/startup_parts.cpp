/*
 * Checks the parts of the start that turn plain inputs into results: the splash's scale and
 * picture, the window's size on a desktop and the lines of the preview report. The table-driven
 * cases hold the expected value beside the input, and their names become the names of the tests.
 */
#include "Pelorin.h"
#include "PreviewMode.h"
#include "Splash.h"
#include "platform/FileStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct SplashCase {
    const char *name;
    // Lets GoogleTest print the case by its name when it fails, instead of dumping its bytes.
    friend std::ostream &operator<<(std::ostream &out, const SplashCase &c) {
        return out << c.name;
    }
    QSize screen;
    double scale;
};

class SplashScaleTest : public testing::TestWithParam<SplashCase> {};

// The logotype is drawn for 1080 / (4 - scale factor) design units of stage width.
TEST_P(SplashScaleTest, FitsTheLogotypeToTheStage) {
    const DisplayMetrics metrics = DisplayMetrics::compute(GetParam().screen);
    EXPECT_DOUBLE_EQ(Splash::scaleFor(metrics), GetParam().scale);
}

// The expected scale is the stage width over the design width. At 480 pixels and factor 2 the
// stage is 240 wide and the design 1080 / (4 - 2) = 540, which gives 240 / 540.
INSTANTIATE_TEST_SUITE_P(Screens, SplashScaleTest,
                         testing::Values(SplashCase{"phone_3x", {1080, 1920}, 360.0 / 1080.0},
                                         SplashCase{"phone_2x", {480, 800}, 240.0 / 540.0},
                                         SplashCase{"phone_1x", {360, 640}, 360.0 / 360.0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Splash, ShowsTheImageOfTheScaleFactorWhenThereIsOne) {
    QTemporaryDir app;
    DisplayMetrics metrics;
    metrics.scaleFactor = 2;
    EXPECT_TRUE(Splash(app.path(), metrics).source().isEmpty());

    ASSERT_TRUE(QDir(app.path()).mkpath(QStringLiteral("images/2x")));
    // An empty file is enough: the source depends on the file being there, not on its content.
    QFile image(app.filePath(QStringLiteral("images/2x/logotype.png")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.close();
    Splash splash(app.path(), metrics);
    EXPECT_EQ(splash.source(), QUrl::fromLocalFile(image.fileName()));
    splash.clear();
    EXPECT_TRUE(splash.source().isEmpty());
    // Only the 2x picture exists, so factor 3 must give no source rather than fall back to another
    // factor's file.
    metrics.scaleFactor = 3;
    EXPECT_TRUE(Splash(app.path(), metrics).source().isEmpty());
}

struct WindowCase {
    const char *name;
    friend std::ostream &operator<<(std::ostream &out, const WindowCase &c) {
        return out << c.name;
    }
    QSize screen;
    QSize desktop;
    QSize window;
};

class WindowFitTest : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowFitTest, ShowsThePhoneShrunkOnlyToFitTheDesktop) {
    EXPECT_EQ(Pelorin::fitWindow(GetParam().screen, GetParam().desktop), GetParam().window);
}

// The tighter side sets one ratio for both. In "too_short" 960 / 1920 = 0.5, so the width becomes
// 540; in "too_narrow" 540 / 1080 = 0.5, so the height becomes 960. A larger desktop never
// enlarges the window.
INSTANTIATE_TEST_SUITE_P(
    Desktops, WindowFitTest,
    testing::Values(WindowCase{"larger_desktop", {1080, 1920}, {4000, 4000}, {1080, 1920}},
                    WindowCase{"too_short", {1080, 1920}, {1824, 960}, {540, 960}},
                    WindowCase{"too_narrow", {1080, 1920}, {540, 4000}, {540, 960}},
                    WindowCase{"exact", {720, 1280}, {720, 1280}, {720, 1280}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PreviewMode, ReportHeadsTheCheckersLinesWithTheirNumber) {
    EXPECT_EQ(PreviewMode::report(QStringLiteral("items/7"), {}),
              QStringList{QStringLiteral("items/7 loaded, 0 to fix")});
    // The number counts the checker's lines alone, without the heading, and the lines keep their
    // order.
    EXPECT_EQ(PreviewMode::report(QStringLiteral("items/7"),
                                  {QStringLiteral("first"), QStringLiteral("second")}),
              (QStringList{QStringLiteral("items/7 loaded, 2 to fix"), QStringLiteral("first"),
                           QStringLiteral("second")}));
}

} // namespace
