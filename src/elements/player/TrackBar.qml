import QtQuick
import Pelorin
import Pelorin.Engine

// The track line with its knob and the elapsed and total times, bottom to top: the line, the
// knob, then the two times, so that the knob resting at either end never hides them. The knob
// drags, the line seeks where it is tapped; the controller refuses both while the child lock
// is on.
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

        MouseArea {
            anchors.fill: parent
            enabled: bar.controller.trackTouchable
            onPressed: mouse => bar.controller.trackLineTapped(parent.x + mouse.x)
        }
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

        MouseArea {
            anchors.fill: parent
            enabled: bar.controller.trackTouchable
            onPressed: mouse => bar.controller.trackButtonPressed(parent.x + mouse.x)
            onPositionChanged: mouse => bar.controller.trackButtonMoved(parent.x + mouse.x)
            onReleased: bar.controller.trackButtonReleased()
            // A drag whose release never reaches the knob ends at the player.
            onCanceled: bar.controller.playerTouchEnded()
        }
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
