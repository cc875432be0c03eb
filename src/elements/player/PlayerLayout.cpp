/*
 * Works out the player screen's rectangles in order of dependence: the corner buttons, the track
 * line between two of them, the knob and labels placed from the line, and last the touch areas. A
 * touch area starts as its drawing grown to the touch size and moved into the stage, then is
 * trimmed against its neighbours. compute() also stores the touch size and stage height, from
 * which knobTouch() derives the area of a knob that has moved.
 */
#include "elements/player/PlayerLayout.h"

#include "core/DisplayMetrics.h"

#include <algorithm>

namespace {

// `drawing` grown to at least `size` both ways around its centre.
QRectF grownTo(const QRectF &drawing, double size) {
    // Each dimension grows on its own: a 144 × 60 drawing with a size of 100 becomes 144 × 100.
    const double width = std::max(drawing.width(), size);
    const double height = std::max(drawing.height(), size);
    return QRectF(drawing.center().x() - width / 2, drawing.center().y() - height / 2, width,
                  height);
}

// The same grown area moved into `stage`, where a finger can reach all of it.
QRectF touchAround(const QRectF &drawing, double size, const QRectF &stage) {
    QRectF area = grownTo(drawing, size);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow; an area wider than the stage is aligned to its left edge.
    area.moveLeft(std::clamp(area.left(), stage.left(),
                             std::max(stage.left(), stage.right() - area.width())));
    area.moveTop(
        std::clamp(area.top(), stage.top(), std::max(stage.top(), stage.bottom() - area.height())));
    return area;
}

} // namespace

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
    // On a stage 1080 wide with both ratios 1, the timer button ends at 160 and the play button
    // starts at 920, so the line runs from 176 to 904 and is 728 wide. The floor of zero covers a
    // stage too narrow for any line.
    const double lineWidth = qMax(0.0, layout.playButton.left() - margin - lineX);
    const double lineHeight = lineWidth * TrackProportion;
    layout.trackLine = QRectF(lineX, centreY - lineHeight / 2, lineWidth, lineHeight);

    const double knobWidth = KnobWidth * unit * metrics.itemRatio;
    const double knobHeight = KnobHeight * unit * metrics.itemRatio;
    layout.trackButton =
        QRectF(lineX - knobWidth / 2, centreY - knobHeight / 2, knobWidth, knobHeight);

    const double labelWidth = TimeLabelWidth * unit;
    const double labelHeight = lineHeight / 4;
    // Measured from the knob's top because the knob is taller than the line: 186 against about 136
    // in the example above.
    const double labelY = layout.trackButton.top() - labelHeight;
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

    const QRectF stage(0, 0, width, height);
    const double touch = metrics.touchSize;
    layout.m_touchSize = touch;
    layout.m_stageHeight = height;
    layout.settingsTouch = touchAround(layout.settingsButton, touch, stage);
    layout.closeTouch = touchAround(layout.closeButton, touch, stage);
    layout.playTouch = touchAround(layout.playButton, touch, stage);
    layout.childlockTouch = touchAround(layout.childlockButton, touch, stage);
    layout.timerTouch = touchAround(layout.timerButton, touch, stage);
    // Stacked on the play button: they meet in the gap between the two squares, and the child
    // lock's keeps its height above that.
    if (layout.childlockTouch.bottom() > layout.playTouch.top()) {
        // The clamp keeps the meeting edge out of both squares. On a 1920-high stage with both
        // ratios 1 and a touch size of 170, the play area starts at 1747 and the child lock's ends
        // at 1757, so the latter moves up by 10.
        const double meet = std::clamp(layout.playTouch.top(), layout.childlockButton.bottom(),
                                       layout.playButton.top());
        layout.playTouch.setTop(meet);
        layout.childlockTouch.moveBottom(meet);
    }
    // Beside the line, the buttons' areas stop where it starts and ends.
    layout.timerTouch.setRight(std::min(layout.timerTouch.right(), layout.trackLine.left()));
    layout.playTouch.setLeft(std::max(layout.playTouch.left(), layout.trackLine.right()));
    layout.childlockTouch.setLeft(std::max(layout.childlockTouch.left(), layout.trackLine.right()));
    const QRectF band = touchAround(layout.trackLine, touch, stage);
    // Built from the trimmed button areas, so the trims above must come first; the line takes
    // whatever width they leave between them.
    layout.trackTouch = QRectF(QPointF(layout.timerTouch.right(), band.top()),
                               QPointF(layout.playTouch.left(), band.bottom()));
    return layout;
}

// Only the left and right edges of trackTouch limit the result; vertically it may reach over the
// whole stage height.
QRectF PlayerLayout::knobTouch(const QRectF &knob) const {
    return grownTo(knob, m_touchSize)
        .intersected(
            QRectF(QPointF(trackTouch.left(), 0), QPointF(trackTouch.right(), m_stageHeight)));
}
