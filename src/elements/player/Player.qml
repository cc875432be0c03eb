import QtQuick
import Pelorin
import Pelorin.Engine

// The player screen over the whole stage: the display tree (background and scene), the waiting
// text, the six buttons in their corners, the track bar with its times, the countdown and the
// lock notice. Every place and text comes from the controller. While the application is in the
// background the display view stands still: no frame advances the scene and nothing is drawn.
Item {
    id: player

    required property PlayerController controller
    readonly property playerLayout layout: controller.layout

    width: Display.StageWidth
    height: Display.StageHeight

    DisplayView {
        id: scene
        anchors.fill: parent
        stageWidth: Display.StageWidth
        stageHeight: Display.StageHeight
        running: RootController.rendering
        Component.onCompleted: player.controller.attachView(scene)
    }

    UiLabel {
        objectName: "waitLabel"
        visible: player.controller.waiting
        label: player.controller.waitText
        x: player.layout.waitLabel.x
        y: player.layout.waitLabel.y
        width: player.layout.waitLabel.width
        height: player.layout.waitLabel.height
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: DesignMetrics.largeFontSize
        color: Display.textColor
    }

    PlayerButton {
        objectName: "settingsButton"
        iconName: "settings"
        area: player.layout.settingsButton
        touch: player.layout.settingsTouch
        opacity: player.controller.controlsOpacity
        onClicked: player.controller.settingsClicked()
    }
    PlayerButton {
        objectName: "closeButton"
        iconName: "close"
        area: player.layout.closeButton
        touch: player.layout.closeTouch
        opacity: player.controller.controlsOpacity
        onClicked: player.controller.closeClicked()
    }
    PlayerButton {
        objectName: "playButton"
        iconName: "play"
        area: player.layout.playButton
        touch: player.layout.playTouch
        visible: !player.controller.playState
        opacity: player.controller.controlsOpacity
        onClicked: player.controller.playClicked()
    }
    PlayerButton {
        objectName: "pauseButton"
        iconName: "pause"
        area: player.layout.playButton
        touch: player.layout.playTouch
        visible: player.controller.playState
        opacity: player.controller.controlsOpacity
        onClicked: player.controller.pauseClicked()
    }
    PlayerButton {
        id: childlockButton
        objectName: "childlockButton"
        iconName: "childlock"
        area: player.layout.childlockButton
        touch: player.layout.childlockTouch
        Component.onCompleted: player.controller.setChildLockButton(childlockButton)
    }
    PlayerButton {
        objectName: "timerButton"
        iconName: "timer"
        area: player.layout.timerButton
        touch: player.layout.timerTouch
        opacity: player.controller.controlsOpacity
        onClicked: player.controller.timerClicked()
    }

    TrackBar {
        controller: player.controller
    }

    CountdownLabel {
        objectName: "countdownLabel"
        visible: player.controller.countdownVisible
        text: player.controller.countdownText
        blinking: player.controller.countdownBlinking
        x: player.layout.countdownLabel.x
        y: player.layout.countdownLabel.y
        width: player.layout.countdownLabel.width
        height: player.layout.countdownLabel.height
    }

    ChildLockNotice {
        toast: player.controller.toast as ToastController
        centreY: player.layout.noticeCentreY
    }
}
