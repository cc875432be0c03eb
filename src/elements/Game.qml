import QtQuick
import Pelorin

// The main scene. Its tab bar takes no height and is never shown, so the active screen, the
// home screen, covers the whole stage.
Item {
    id: game

    readonly property GameController controller: RootController.game

    Loader {
        anchors.fill: parent
        active: game.controller !== null
        sourceComponent: HomePanelScreen {
            controller: RootController.game.homeScreen
        }
    }
}
