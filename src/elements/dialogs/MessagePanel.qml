import QtQuick
import Pelorin
import Pelorin.Engine

// The hints' look is the help skin, light text and the light close button.
DialogFrame {
    id: panel

    required property MessagePanelController controller
    readonly property color textColor: controller.helpStyle ? Display.insideColor : Display.textColor

    title: controller.title
    titleColor: textColor
    backgroundSkin: controller.helpStyle ? "helpskin" : "bgskin"
    closeIcon: controller.helpStyle ? "closew" : "close"
    closeDownSkin: controller.helpStyle ? "downskinw" : "downskin"
    onCloseClicked: controller.backButtonClicked()

    UiLabel {
        objectName: "body"
        width: parent.width
        label: panel.controller.body
        font.pixelSize: DesignMetrics.largeFontSize
        color: panel.textColor
    }

    TwoButtonRow {
        objectName: "answers"
        visible: panel.controller.hasButton
        width: parent.width
        onNegativeClicked: panel.controller.noClicked()
        onAffirmativeClicked: panel.controller.yesClicked()
    }
}
