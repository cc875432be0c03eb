import QtQuick
import QtQuick.Window
import Pelorin
import Pelorin.App
import Pelorin.Engine

// The native window: the stage scaled to the window, the pop-ups above the scene, and the splash
// above everything. Escape (desktop) and the Back key (Android) are the device's back key.
Window {
    id: window
    visible: true
    title: qsTr("Pelorin")
    width: PelorinController.windowSize.width
    height: PelorinController.windowSize.height
    color: Display.mainColor

    PanelTheme {}

    Shortcut {
        sequences: ["Esc", "Back"]
        context: Qt.ApplicationShortcut
        onActivated: BackKey.press()
    }

    Item {
        id: stage
        width: Display.StageWidth
        height: Display.StageHeight
        transformOrigin: Item.TopLeft
        scale: window.width / Display.StageWidth

        Root {
            anchors.fill: parent
        }

        PopUpLayer {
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
            x: (Display.StageWidth - width) / 2
            y: (Display.StageHeight - height) / 2
        }
    }
}
