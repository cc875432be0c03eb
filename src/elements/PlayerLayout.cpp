#include "elements/PlayerLayout.h"

#include "core/DisplayMetrics.h"

PlayerLayout PlayerLayout::compute(const DisplayMetrics &metrics) {
    const double width = metrics.stageWidth;
    const double height = metrics.stageHeight;
    const double unit = metrics.positionRatioX;
    const double button = ButtonSize * unit * metrics.itemRatio;
    const double margin = Margin * unit;

    PlayerLayout layout;
    layout.settingsButton = QRectF(margin, margin, button, button);
    layout.closeButton = QRectF(width - margin - button, margin, button, button);
    layout.playButton = QRectF(width - margin - button, height - margin - button, button, button);
    layout.childlockButton = layout.playButton.translated(0, -(button + margin));
    layout.timerButton = QRectF(margin, height - margin - button, button, button);

    const double centreY = layout.playButton.center().y();
    const double lineX = layout.timerButton.right() + margin;
    const double lineWidth = qMax(0.0, layout.playButton.left() - margin - lineX);
    const double lineHeight = lineWidth * TrackProportion;
    layout.trackLine = QRectF(lineX, centreY - lineHeight / 2, lineWidth, lineHeight);

    const double knobWidth = KnobWidth * unit * metrics.itemRatio;
    const double knobHeight = KnobHeight * unit * metrics.itemRatio;
    layout.trackButton =
        QRectF(lineX - knobWidth / 2, centreY - knobHeight / 2, knobWidth, knobHeight);

    const double labelWidth = TimeLabelWidth * unit;
    const double labelHeight = lineHeight / 4;
    const double labelY = layout.trackLine.bottom() - labelHeight;
    layout.elapsedTimeLabel = QRectF(lineX, labelY, labelWidth, labelHeight);
    layout.totalTimeLabel =
        QRectF(layout.trackLine.right() - labelWidth, labelY, labelWidth, labelHeight);

    const double waitHeight = WaitLabelHeight * metrics.positionRatioY;
    layout.waitLabel = QRectF(width / 4, (height - waitHeight) / 2, width / 2, waitHeight);

    const double countdownHeight = button / 4;
    layout.countdownLabel =
        QRectF(layout.timerButton.left(), layout.timerButton.top() - margin - countdownHeight,
               button, countdownHeight);

    layout.noticeCentreY = layout.childlockButton.center().y();
    return layout;
}
