import QtQuick
import Pelorin

// An image with rounded corners on the screens' background: a frame in the background colour
// covers the corners.
Item {
    id: rounded

    property alias source: image.source
    property alias fillMode: image.fillMode
    property real radius: 8
    readonly property alias status: image.status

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
        border.color: Cache.insideColor
    }
}
