import QtQuick
import Pelorin.Engine

// A button's content: an icon to the right of its label, both centred in what the button gives
// it; its implicit size is theirs.
Item {
    id: label

    required property string iconName
    required property real iconScale
    required property string text
    required property int fontSize
    required property color color
    required property real spacing

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: label.iconName.length > 0 && label.text.length > 0 ? label.spacing : 0
        layoutDirection: Qt.RightToLeft

        Image {
            source: UiTheme.texture(label.iconName)
            visible: label.iconName.length > 0
            width: sourceSize.width / UiTheme.scaleFactor * label.iconScale
            height: sourceSize.height / UiTheme.scaleFactor * label.iconScale
            anchors.verticalCenter: parent.verticalCenter
            smooth: true
        }
        Text {
            text: UiTheme.rightToLeft(label.text)
            visible: label.text.length > 0
            textFormat: Text.PlainText
            font.pixelSize: label.fontSize
            color: label.color
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
