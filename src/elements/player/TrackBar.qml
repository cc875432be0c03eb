import QtQuick
import Pelorin
import Pelorin.Engine

// The track line with its knob and the elapsed and total times. The knob drags, the line
// seeks where it is tapped; the controller refuses both while the child lock is on.
Item {
    id: bar

    required property PlayerController controller

    anchors.fill: parent

    Image {
        objectName: "trackLine"
        source: UiTheme.texture("track_bar")
        x: bar.controller.trackLineRect.x
        y: bar.controller.trackLineRect.y
        width: bar.controller.trackLineRect.width
        height: bar.controller.trackLineRect.height
        opacity: bar.controller.controlsOpacity
        smooth: true

        MouseArea {
            anchors.fill: parent
            enabled: bar.controller.trackTouchable
            onPressed: mouse => bar.controller.trackLineTapped(parent.x + mouse.x)
        }
    }

    Text {
        objectName: "elapsedTimeLabel"
        text: bar.controller.elapsedText
        x: bar.controller.elapsedLabelRect.x
        y: bar.controller.elapsedLabelRect.y
        width: bar.controller.elapsedLabelRect.width
        height: bar.controller.elapsedLabelRect.height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Cache.SmallFontSize
        color: Cache.textColor
    }

    Text {
        objectName: "totalTimeLabel"
        text: bar.controller.totalText
        x: bar.controller.totalLabelRect.x
        y: bar.controller.totalLabelRect.y
        width: bar.controller.totalLabelRect.width
        height: bar.controller.totalLabelRect.height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Cache.SmallFontSize
        color: Cache.textColor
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
}
