#include "core/DisplayMetrics.h"
#include "elements/player/PlayerLayout.h"

#include <gtest/gtest.h>

namespace {

// Rounding aside: areas that only share an edge do not overlap.
bool overlap(const QRectF &a, const QRectF &b) {
    return a.adjusted(1e-9, 1e-9, -1e-9, -1e-9).intersects(b);
}
bool holds(const QRectF &outer, const QRectF &inner) {
    return outer.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(inner);
}

struct Phone {
    QSize screen;
    int dpi;
};

// The player's corners and track bar on phones of several shapes and densities: the places the
// player screen prescribes, whatever the scale factor and proportions.
class PlayerLayoutTest : public testing::TestWithParam<Phone> {
protected:
    void SetUp() override {
        metrics = DisplayMetrics::compute(GetParam().screen, GetParam().dpi);
        layout = PlayerLayout::compute(metrics);
        unit = metrics.positionRatioX;
        button = PlayerLayout::ButtonSize * unit * metrics.itemRatio;
        margin = PlayerLayout::Margin * unit;
        stage = QRectF(0, 0, metrics.stageWidth, metrics.stageHeight);
    }

    DisplayMetrics metrics;
    PlayerLayout layout;
    double unit = 0;
    double button = 0;
    double margin = 0;
    QRectF stage;
};

TEST_P(PlayerLayoutTest, ButtonsSitInTheCornersWithTheirMargins) {
    for (const QRectF &square : {layout.settingsButton, layout.closeButton, layout.playButton,
                                 layout.childlockButton, layout.timerButton})
        EXPECT_EQ(square.size(), QSizeF(button, button));
    EXPECT_EQ(layout.settingsButton.topLeft(), stage.topLeft() + QPointF(margin, margin));
    EXPECT_EQ(layout.closeButton.topRight(), stage.topRight() + QPointF(-margin, margin));
    EXPECT_EQ(layout.playButton.bottomRight(), stage.bottomRight() - QPointF(margin, margin));
    EXPECT_EQ(layout.timerButton.bottomLeft(), stage.bottomLeft() + QPointF(margin, -margin));
    EXPECT_EQ(layout.childlockButton.left(), layout.playButton.left());
    EXPECT_NEAR(layout.playButton.top() - layout.childlockButton.bottom(), margin, 1e-9);
}

TEST_P(PlayerLayoutTest, TheTrackBarFillsTheGapBetweenTimerAndPlay) {
    const QRectF line = layout.trackLine;
    const double centreY = layout.playButton.center().y();
    EXPECT_NEAR(line.left() - layout.timerButton.right(), margin, 1e-9);
    EXPECT_NEAR(layout.playButton.left() - line.right(), margin, 1e-9);
    EXPECT_DOUBLE_EQ(line.center().y(), centreY);
    EXPECT_DOUBLE_EQ(line.height(), line.width() * PlayerLayout::TrackProportion);

    const QRectF knob = layout.trackButton;
    EXPECT_DOUBLE_EQ(knob.width(), PlayerLayout::KnobWidth * unit * metrics.itemRatio);
    EXPECT_DOUBLE_EQ(knob.height(), PlayerLayout::KnobHeight * unit * metrics.itemRatio);
    EXPECT_DOUBLE_EQ(knob.center().x(), line.left());
    EXPECT_DOUBLE_EQ(knob.center().y(), centreY);

    // The times a quarter of the line's height high, at its two ends, just above the knob.
    for (const QRectF &label : {layout.elapsedTimeLabel, layout.totalTimeLabel}) {
        EXPECT_DOUBLE_EQ(label.width(), PlayerLayout::TimeLabelWidth * unit);
        EXPECT_DOUBLE_EQ(label.height(), line.height() / 4);
        EXPECT_DOUBLE_EQ(label.bottom(), knob.top());
        EXPECT_TRUE(stage.contains(label));
    }
    EXPECT_DOUBLE_EQ(layout.elapsedTimeLabel.left(), line.left());
    EXPECT_DOUBLE_EQ(layout.totalTimeLabel.right(), line.right());
}

TEST_P(PlayerLayoutTest, TheWaitingTextIsCentredOnHalfTheStage) {
    EXPECT_DOUBLE_EQ(layout.waitLabel.width(), stage.width() / 2);
    EXPECT_DOUBLE_EQ(layout.waitLabel.height(),
                     PlayerLayout::WaitLabelHeight * metrics.positionRatioY);
    EXPECT_EQ(layout.waitLabel.center(), stage.center());
}

// Wherever the knob stands along the line, it leaves both times clear.
TEST_P(PlayerLayoutTest, TheKnobNeverCoversTheTimes) {
    for (int percent = 0; percent <= 100; ++percent) {
        QRectF knob = layout.trackButton;
        knob.moveLeft(layout.trackLine.left() + layout.trackLine.width() * percent / 100 -
                      knob.width() / 2);
        SCOPED_TRACE(percent);
        EXPECT_FALSE(knob.intersects(layout.elapsedTimeLabel));
        EXPECT_FALSE(knob.intersects(layout.totalTimeLabel));
    }
}

// Each control's touch area holds its drawing, lies on the stage, and overlaps no other's;
// the knob's follows the knob and keeps to the line's.
TEST_P(PlayerLayoutTest, TouchAreasHoldTheirDrawingsAndNeverOverlap) {
    const QList<std::pair<QRectF, QRectF>> buttons{{layout.settingsButton, layout.settingsTouch},
                                                   {layout.closeButton, layout.closeTouch},
                                                   {layout.playButton, layout.playTouch},
                                                   {layout.childlockButton, layout.childlockTouch},
                                                   {layout.timerButton, layout.timerTouch},
                                                   {layout.trackLine, layout.trackTouch}};
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const auto &[drawing, touch] = buttons[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(holds(touch, drawing.intersected(stage)));
        EXPECT_TRUE(holds(stage, touch));
        for (qsizetype j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(overlap(touch, buttons[j].second)) << j;
    }
    EXPECT_GE(layout.trackTouch.height(), layout.trackLine.height());

    for (int percent = 0; percent <= 100; percent += 5) {
        QRectF knob = layout.trackButton;
        knob.moveLeft(layout.trackLine.left() + layout.trackLine.width() * percent / 100 -
                      knob.width() / 2);
        const QRectF touch = layout.knobTouch(knob);
        SCOPED_TRACE(percent);
        EXPECT_TRUE(holds(touch, knob.intersected(layout.trackTouch).intersected(stage)));
        EXPECT_TRUE(holds(stage, touch));
        for (const auto &[drawing, button] : buttons.first(5))
            EXPECT_FALSE(overlap(touch, button));
    }
}

// On the emulated phone, 1080 × 1920 at 480 dpi, every area is a finger's 9 mm both ways; so is
// the knob's, away from the line's ends, where the buttons' areas take over.
TEST(PlayerTouchAreas, AreAFingersSquareOnTheEmulatedPhone) {
    const DisplayMetrics metrics = DisplayMetrics::compute(QSize(1080, 1920), 480);
    const double nineMillimetres = 9 / 25.4 * 480 / 3;
    EXPECT_DOUBLE_EQ(metrics.touchSize, nineMillimetres);
    const PlayerLayout layout = PlayerLayout::compute(metrics);
    for (const QRectF &touch : {layout.settingsTouch, layout.closeTouch, layout.playTouch,
                                layout.childlockTouch, layout.timerTouch, layout.trackTouch}) {
        EXPECT_GE(touch.width(), nineMillimetres - 1e-9);
        EXPECT_GE(touch.height(), nineMillimetres - 1e-9);
    }
    QRectF knob = layout.trackButton;
    knob.moveCenter(layout.trackLine.center());
    const QRectF touch = layout.knobTouch(knob);
    EXPECT_GE(touch.width(), nineMillimetres - 1e-9);
    EXPECT_GE(touch.height(), nineMillimetres - 1e-9);
}

TEST_P(PlayerLayoutTest, TheLockNoticeSitsOnTheChildLockButtonsLine) {
    EXPECT_DOUBLE_EQ(layout.noticeCentreY, layout.childlockButton.center().y());
}

INSTANTIATE_TEST_SUITE_P(Phones, PlayerLayoutTest,
                         testing::Values(Phone{{1080, 1920}, 480}, Phone{{720, 1280}, 320},
                                         Phone{{480, 854}, 240}, Phone{{1440, 3120}, 560},
                                         Phone{{1200, 1920}, 240}),
                         [](const auto &info) {
                             return std::to_string(info.param.screen.width()) + "x" +
                                    std::to_string(info.param.screen.height());
                         });

} // namespace
