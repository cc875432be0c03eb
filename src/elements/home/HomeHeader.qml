import QtQuick
import Pelorin
import Pelorin.Engine

// The home screen's header: settings, like and Instagram at its left-hand end, each square.
// Each is touched in a finger's square around it, down from the stage's top; the squares lie
// side by side, so the buttons stand that far apart.
Item {
    id: header

    required property HomePageController controller
    readonly property rect touchArea: DesignMetrics.touchArea(
                                          height, height, 0,
                                          Math.max(0, DesignMetrics.touchSize - height) / 2)

    Row {
        height: parent.height
        leftPadding: -header.touchArea.x
        spacing: header.touchArea.width - header.height

        QuietButton {
            objectName: "settingsButton"
            width: header.height
            height: header.height
            touchArea: header.touchArea
            iconName: "settings"
            downSkin: "downskin"
            onClicked: header.controller.settingsClicked()
        }
        QuietButton {
            objectName: "likeButton"
            width: header.height
            height: header.height
            touchArea: header.touchArea
            downSkin: "downskin"
            contentItem: Item {
                AnimatedIcon {
                    anchors.centerIn: parent
                    frames: header.controller.likeFrames
                    playing: header.controller.likeAnimated && RootController.rendering
                }
            }
            onClicked: header.controller.likeClicked()
        }
        QuietButton {
            objectName: "instagramButton"
            width: header.height
            height: header.height
            touchArea: header.touchArea
            downSkin: "downskin"
            contentItem: Item {
                AnimatedIcon {
                    anchors.centerIn: parent
                    frames: header.controller.instagramFrames
                    playing: header.controller.instagramAnimated && RootController.rendering
                }
            }
            onClicked: header.controller.instagramClicked()
        }
    }
}
