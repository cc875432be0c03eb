import QtQuick
import Pelorin
import Pelorin.Engine

// The track line with its knob and the elapsed and total times, bottom to top: the line, the
// knob, then the two times, which stand above the knob's reach. The knob drags, the line seeks
// where it is tapped, each within its touch area of the layout (the knob's follows it); the
// controller refuses both while the child lock is on.
Item {
    id: bar

    required property PlayerController controller
    readonly property playerLayout layout: controller.layout

    anchors.fill: parent

    Image {
        objectName: "trackLine"
        source: UiTheme.texture("track_bar")
        x: bar.layout.trackLine.x
        y: bar.layout.trackLine.y
        width: bar.layout.trackLine.width
        height: bar.layout.trackLine.height
        opacity: bar.controller.controlsOpacity
        smooth: true
    }

    MouseArea {
        objectName: "trackLineTouch"
        x: bar.layout.trackTouch.x
        y: bar.layout.trackTouch.y
        width: bar.layout.trackTouch.width
        height: bar.layout.trackTouch.height
        enabled: bar.controller.trackTouchable
        onPressed: mouse => bar.controller.trackLineTapped(x + mouse.x)
    }

    Image {
        objectName: "trackButton"
        source: UiTheme.texture("track_btn")
        x: bar.controller.trackButtonRect.x
        y: bar.controller.trackButtonRect.y
        width: bar.controller.trackButtonRect.width
        height: bar.controller.trackButtonRect.height
        opacity: bar.controller.controlsOpacity
        smooth: true
    }

    // Moves with the knob, as the finger dragging it does.
    MouseArea {
        objectName: "trackButtonTouch"
        x: bar.controller.trackButtonTouch.x
        y: bar.controller.trackButtonTouch.y
        width: bar.controller.trackButtonTouch.width
        height: bar.controller.trackButtonTouch.height
        enabled: bar.controller.trackTouchable
        onPressed: mouse => bar.controller.trackButtonPressed(x + mouse.x)
        onPositionChanged: mouse => bar.controller.trackButtonMoved(x + mouse.x)
        onReleased: bar.controller.trackButtonReleased()
        // A drag whose release never reaches the knob ends at the player.
        onCanceled: bar.controller.playerTouchEnded()
    }

    TimeLabel {
        objectName: "totalTimeLabel"
        text: bar.controller.totalText
        area: bar.layout.totalTimeLabel
    }

    TimeLabel {
        objectName: "elapsedTimeLabel"
        text: bar.controller.elapsedText
        area: bar.layout.elapsedTimeLabel
    }
}
