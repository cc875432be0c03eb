import QtQuick
import Pelorin
import Pelorin.Engine

// An image with rounded corners on the screens' background: a frame in the background colour
// covers the corners. Until the picture is there (loading, or it cannot load) a soft
// placeholder stands in its place, with an icon if one is named.
Item {
    id: rounded

    property alias source: image.source
    property alias fillMode: image.fillMode
    property real radius: DesignMetrics.cornerRadius
    // A texture of the atlas "asset" in the middle of the placeholder.
    property string placeholderIcon
    property color placeholderColor: "#EEE2FF"
    readonly property alias status: image.status
    readonly property alias sourceSize: image.sourceSize

    Rectangle {
        objectName: "placeholder"
        anchors.fill: parent
        visible: image.status !== Image.Ready
        color: rounded.placeholderColor

        Image {
            anchors.centerIn: parent
            visible: rounded.placeholderIcon.length > 0
            source: visible ? UiTheme.texture(rounded.placeholderIcon) : ""
            width: sourceSize.width / UiTheme.scaleFactor
            height: sourceSize.height / UiTheme.scaleFactor
            smooth: true
        }
    }

    Image {
        id: image
        anchors.fill: parent
        asynchronous: true
        smooth: true
        fillMode: Image.PreserveAspectCrop
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -rounded.radius
        radius: 2 * rounded.radius
        color: "transparent"
        border.width: rounded.radius
        border.color: Display.insideColor
    }
}
