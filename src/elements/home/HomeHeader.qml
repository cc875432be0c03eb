import QtQuick
import Pelorin
import Pelorin.Engine

// The home screen's header: settings, like and Instagram at its left-hand end, each square.
Item {
    id: header

    required property HomePageController controller

    Row {
        height: parent.height

        QuietButton {
            objectName: "settingsButton"
            width: header.height
            height: header.height
            iconName: "settings"
            downSkin: "downskin"
            onClicked: header.controller.settingsClicked()
        }
        QuietButton {
            objectName: "likeButton"
            width: header.height
            height: header.height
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
