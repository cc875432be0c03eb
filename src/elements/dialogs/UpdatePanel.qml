import QtQuick
import Pelorin
import Pelorin.Engine

// The update dialog: forced, only "آره، حتما" and no close button; optional, "فعلا نه" beside it.
DialogFrame {
    id: panel

    required property UpdatePanelController controller

    title: controller.title
    closable: !controller.forceUpdate
    onCloseClicked: controller.backButtonClicked()

    UiLabel {
        objectName: "body"
        width: parent.width
        label: panel.controller.body
        font.pixelSize: DesignMetrics.largeFontSize
        color: Display.textColor
    }

    ActionButton {
        objectName: "updateButton"
        visible: panel.controller.forceUpdate
        width: parent.width
        text: qsTr("آره، حتما")
        iconName: "yes"
        onClicked: panel.controller.updateClicked()
    }

    TwoButtonRow {
        objectName: "answers"
        visible: !panel.controller.forceUpdate
        width: parent.width
        negativeText: qsTr("فعلا نه")
        affirmativeText: qsTr("آره، حتما")
        onNegativeClicked: panel.controller.notNowClicked()
        onAffirmativeClicked: panel.controller.updateClicked()
    }
}
