import QtQuick
import QtQuick.Templates as T
import Pelorin.Engine

// An on/off switch with the text of its state beside the thumb. Right to left: on puts the
// thumb at the left end. `toggled()` comes only from the user, so a view that binds `checked`
// to its controller's state before reacting to `toggled()` changes nothing by opening.
T.AbstractButton {
    id: toggle

    property string checkedText
    property string uncheckedText
    property color checkedTextColor: "black"
    property color uncheckedTextColor: "#CC0000"
    property int fontSize: 11
    property color checkedColor: "#8022FA"
    property color uncheckedColor: "#9E9E9E"

    checkable: true
    implicitHeight: Math.max(stateText.implicitHeight, fontSize) * 2
    implicitWidth: Math.max(checkedMetrics.advanceWidth, uncheckedMetrics.advanceWidth) + implicitHeight * 1.6

    TextMetrics {
        id: checkedMetrics
        text: toggle.checkedText
        font: stateText.font
    }
    TextMetrics {
        id: uncheckedMetrics
        text: toggle.uncheckedText
        font: stateText.font
    }

    contentItem: Item {}

    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(toggle.checked ? toggle.checkedColor.r : toggle.uncheckedColor.r,
                       toggle.checked ? toggle.checkedColor.g : toggle.uncheckedColor.g,
                       toggle.checked ? toggle.checkedColor.b : toggle.uncheckedColor.b, 0.18)
        border.width: 1
        border.color: toggle.checked ? toggle.checkedColor : toggle.uncheckedColor

        Rectangle {
            id: thumb
            width: parent.height - 6
            height: width
            radius: width / 2
            y: 3
            x: toggle.checked ? 3 : parent.width - width - 3
            color: toggle.checked ? toggle.checkedColor : toggle.uncheckedColor

            Behavior on x {
                NumberAnimation {
                    duration: 120
                }
            }
        }

        Text {
            id: stateText
            text: UiTheme.rightToLeft(toggle.checked ? toggle.checkedText : toggle.uncheckedText)
            textFormat: Text.PlainText
            font.pixelSize: toggle.fontSize
            color: toggle.checked ? toggle.checkedTextColor : toggle.uncheckedTextColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            height: parent.height
            x: toggle.checked ? thumb.width + 6 : 0
            width: parent.width - thumb.width - 6
        }
    }
}
