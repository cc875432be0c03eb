import QtQuick
import Pelorin.Engine

// An icon that plays its pictures at 30 frames per second, looping; stopped, it shows the first.
Image {
    id: icon

    property list<url> frames
    property bool playing: true
    property int frame

    source: frames.length > 0 ? frames[Math.min(frame, frames.length - 1)] : Qt.url("")
    width: sourceSize.width / UiTheme.scaleFactor
    height: sourceSize.height / UiTheme.scaleFactor
    smooth: true

    NumberAnimation on frame {
        from: 0
        to: icon.frames.length
        duration: icon.frames.length * 1000 / 30
        loops: Animation.Infinite
        running: icon.playing && icon.frames.length > 1
    }
}
