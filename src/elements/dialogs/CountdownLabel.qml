import QtQuick
import Pelorin
import Pelorin.Engine

// The sleep timer's countdown on its small purple skin. While `blinking`, its opacity swings
// between 1 and 0 every half second (quadratic in and out); otherwise it is fully opaque.
Item {
    id: label

    property string text
    property bool blinking: false

    NineSlice {
        anchors.fill: parent
        skin: "bgskinp"
        centre: Qt.rect(16, 16, 8, 1)
    }

    Text {
        anchors.fill: parent
        text: label.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: DesignMetrics.smallFontSize
        color: Display.insideColor
    }

    onBlinkingChanged: {
        if (!blinking)
            opacity = 1;
    }

    SequentialAnimation on opacity {
        running: label.blinking
        loops: Animation.Infinite

        NumberAnimation {
            to: 0
            duration: 500
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            to: 1
            duration: 500
            easing.type: Easing.InOutQuad
        }
    }
}
