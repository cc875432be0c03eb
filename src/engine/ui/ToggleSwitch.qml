import QtQuick
import QtQuick.Templates as T
import Pelorin.Engine

// The kit's switch: a pill with the text of its state beside the thumb. It reads right to
// left: on puts the thumb at the left end, and dragging the thumb leftwards switches it on.
// `toggled()` comes only from the user, so a view that binds `checked` to its controller's
// state before reacting to `toggled()` changes nothing by opening.
T.Switch {
    id: toggle

    property string checkedText
    property string uncheckedText
    property color checkedTextColor: "black"
    property color uncheckedTextColor: "#CC0000"
    property int fontSize: 11
    property color checkedColor: "#8022FA"
    property color uncheckedColor: "#9E9E9E"
    readonly property color stateColor: checked ? checkedColor : uncheckedColor
    // Only the user's moves slide the thumb; the position it opens with is shown at once.
    property bool touched: false

    onPressed: touched = true

    implicitHeight: Math.max(implicitContentHeight, fontSize) * 2
    implicitWidth: Math.max(checkedMetrics.advanceWidth, uncheckedMetrics.advanceWidth) + implicitHeight * 1.6
    // The state text fills the side the thumb leaves free.
    padding: 0
    leftPadding: checked ? height : 0
    rightPadding: checked ? 0 : height

    TextMetrics {
        id: checkedMetrics
        text: toggle.checkedText
        font.pixelSize: toggle.fontSize
    }
    TextMetrics {
        id: uncheckedMetrics
        text: toggle.uncheckedText
        font.pixelSize: toggle.fontSize
    }

    // The track is drawn mirrored, so that the thumb follows a dragging finger.
    indicator: Rectangle {
        z: -1
        transform: Scale {
            origin.x: toggle.width / 2
            xScale: -1
        }
        width: toggle.width
        height: toggle.height
        radius: height / 2
        color: Qt.rgba(toggle.stateColor.r, toggle.stateColor.g, toggle.stateColor.b, 0.18)
        border.width: 1
        border.color: toggle.stateColor

        Rectangle {
            width: parent.height - 6
            height: width
            radius: width / 2
            y: 3
            x: 3 + toggle.position * (parent.width - width - 6)
            color: toggle.stateColor

            Behavior on x {
                enabled: toggle.touched && !toggle.down
                NumberAnimation {
                    duration: 120
                }
            }
        }
    }

    contentItem: Text {
        text: UiTheme.rightToLeft(toggle.checked ? toggle.checkedText : toggle.uncheckedText)
        textFormat: Text.PlainText
        font.pixelSize: toggle.fontSize
        color: toggle.checked ? toggle.checkedTextColor : toggle.uncheckedTextColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
