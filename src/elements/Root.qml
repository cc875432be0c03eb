import QtQuick
import Pelorin

// The stage: the main colour behind everything, and the active scene.
Rectangle {
    id: root
    width: Display.StageWidth
    height: Display.StageHeight
    color: Display.mainColor

    Loader {
        id: scene
        anchors.fill: parent
        source: RootController.activeScene.length > 0 ? RootController.activeScene + ".qml" : ""
    }
}
