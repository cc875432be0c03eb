import QtQuick
import Pelorin.Engine

// A button's content: an icon to the right of its label, both centred in what the button gives
// it; its implicit size is theirs.
Item {
    id: label

    property string iconName
    property real iconScale: 1
    property string text
    property int fontSize: 15
    property color color: "black"
    property real spacing: 6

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
