import QtQuick
import Pelorin
import Pelorin.Engine

DialogFrame {
    id: panel

    required property MessagePanelController controller

    title: controller.title
    titleColor: controller.textColor
    backgroundSkin: controller.backgroundSkin
    closeIcon: controller.closeIcon
    closeDownSkin: controller.closeDownSkin
    onCloseClicked: controller.backButtonClicked()

    UiLabel {
        objectName: "body"
        width: parent.width
        label: panel.controller.body
        font.pixelSize: Cache.LargeFontSize
        color: panel.controller.textColor
    }

    TwoButtonRow {
        objectName: "answers"
        visible: panel.controller.hasButton
        width: parent.width
        onNegativeClicked: panel.controller.noClicked()
        onAffirmativeClicked: panel.controller.yesClicked()
    }
}
