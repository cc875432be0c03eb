import QtQuick
import Pelorin
import Pelorin.Engine

// The goodbye dialog.
DialogFrame {
    id: panel

    required property ExitPanelController controller

    title: qsTr("خدانگهدار")
    onCloseClicked: controller.backButtonClicked()

    UiLabel {
        objectName: "body"
        width: parent.width
        label: qsTr("پلورین هر شب یک قصه یا ترانه جدید داره، زودی به ما سر بزن!")
        font.pixelSize: DesignMetrics.largeFontSize
        color: Display.textColor
    }

    ActionButton {
        objectName: "confirmButton"
        width: parent.width
        text: qsTr("باشه، حتما")
        iconName: "yes"
        onClicked: panel.controller.confirmClicked()
    }
}
