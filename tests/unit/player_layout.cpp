#include "core/DisplayMetrics.h"
#include "elements/PlayerLayout.h"

#include <gtest/gtest.h>

namespace {

// The player's corners and track bar on phones of several shapes: the places the player
// screen prescribes, whatever the scale factor and proportions.
class PlayerLayoutTest : public testing::TestWithParam<QSize> {
protected:
    void SetUp() override {
        metrics = DisplayMetrics::compute(GetParam());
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

    // The times in the lowest quarter of the line's box, at its two ends.
    for (const QRectF &label : {layout.elapsedTimeLabel, layout.totalTimeLabel}) {
        EXPECT_DOUBLE_EQ(label.width(), PlayerLayout::TimeLabelWidth * unit);
        EXPECT_DOUBLE_EQ(label.height(), line.height() / 4);
        EXPECT_DOUBLE_EQ(label.bottom(), line.bottom());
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

TEST_P(PlayerLayoutTest, TheLockNoticeSitsOnTheChildLockButtonsLine) {
    EXPECT_DOUBLE_EQ(layout.noticeCentreY, layout.childlockButton.center().y());
}

INSTANTIATE_TEST_SUITE_P(Phones, PlayerLayoutTest,
                         testing::Values(QSize(1080, 1920), QSize(720, 1280), QSize(480, 854),
                                         QSize(1440, 3120), QSize(1200, 1920)),
                         [](const auto &info) {
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });

} // namespace
