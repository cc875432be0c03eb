import QtQuick
import Pelorin
import Pelorin.Engine

// The player screen over the whole stage: the display tree (background and scene), the waiting
// text, the six buttons in their corners, the track bar with its times, the countdown and the
// lock notice. Every place and text comes from the controller.
Item {
    id: player

    required property PlayerController controller

    width: Cache.StageWidth
    height: Cache.StageHeight

    DisplayView {
        id: scene
        anchors.fill: parent
        stageWidth: Cache.StageWidth
        stageHeight: Cache.StageHeight
        Component.onCompleted: player.controller.attachView(scene)
    }

    UiLabel {
        objectName: "waitLabel"
        visible: player.controller.waiting
        label: player.controller.waitText
        x: player.controller.waitLabelRect.x
        y: player.controller.waitLabelRect.y
        width: player.controller.waitLabelRect.width
        height: player.controller.waitLabelRect.height
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: Cache.LargeFontSize
        color: Cache.textColor
    }

    PlayerButton {
        objectName: "settingsButton"
        iconName: "settings"
        area: player.controller.settingsRect
        opacity: player.controller.controlsOpacity
        onClicked: player.controller.settingsClicked()
    }
    PlayerButton {
        objectName: "closeButton"
        iconName: "close"
        area: player.controller.closeRect
        opacity: player.controller.controlsOpacity
        onClicked: player.controller.closeClicked()
    }
    PlayerButton {
        objectName: "playButton"
        iconName: "play"
        area: player.controller.playRect
        visible: !player.controller.playState
        opacity: player.controller.controlsOpacity
        onClicked: player.controller.playClicked()
    }
    PlayerButton {
        objectName: "pauseButton"
        iconName: "pause"
        area: player.controller.playRect
        visible: player.controller.playState
        opacity: player.controller.controlsOpacity
        onClicked: player.controller.pauseClicked()
    }
    PlayerButton {
        id: childlockButton
        objectName: "childlockButton"
        iconName: "childlock"
        area: player.controller.childlockRect
        Component.onCompleted: player.controller.setChildLockButton(childlockButton)
    }
    PlayerButton {
        objectName: "timerButton"
        iconName: "timer"
        area: player.controller.timerRect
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
        x: player.controller.countdownRect.x
        y: player.controller.countdownRect.y
        width: player.controller.countdownRect.width
        height: player.controller.countdownRect.height
    }

    Loader {
        active: player.controller.toast !== null
        sourceComponent: ChildLockNotice {
            toast: player.controller.toast
            row: player.controller.noticeRow
        }
    }
}
