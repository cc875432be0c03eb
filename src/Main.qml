import QtQuick
import QtQuick.Window
import Pelorin
import Pelorin.App

// The native window: the stage scaled to the window, and the splash in the overlay above it.
Window {
    id: window
    visible: true
    title: "Pelorin"
    width: PelorinController.windowSize.width
    height: PelorinController.windowSize.height
    color: Cache.mainColor

    Item {
        id: stage
        width: Cache.StageWidth
        height: Cache.StageHeight
        transformOrigin: Item.TopLeft
        scale: window.width / Cache.StageWidth

        Root {
            anchors.fill: parent
        }

        Image {
            id: splash
            objectName: "splash"
            visible: status === Image.Ready
            source: PelorinController.splashSource
            smooth: true
            width: sourceSize.width * PelorinController.splashScale
            height: sourceSize.height * PelorinController.splashScale
            x: (Cache.StageWidth - width) / 2
            y: (Cache.StageHeight - height) / 2
        }
    }
}
