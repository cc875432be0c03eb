import QtQuick
import Pelorin
import Pelorin.Engine

// The no-internet notice: the message with the "nowifi" picture at its right; the blocking
// form has the retry button instead of the close button.
DialogFrame {
    id: panel

    required property NoInternetPanelController controller

    title: qsTr("خطا")
    closable: controller.canClose
    onCloseClicked: controller.backButtonClicked()

    Item {
        width: parent.width
        height: Math.max(message.height, picture.height)

        Row {
            anchors.centerIn: parent
            spacing: DesignMetrics.gap

            UiLabel {
                id: message
                objectName: "message"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, panel.contentWidth - picture.width - DesignMetrics.gap)
                label: qsTr("اتصال اینترنت رو بررسی کنین!")
                font.pixelSize: DesignMetrics.largeFontSize
                color: Display.textColor
            }
            Image {
                id: picture
                anchors.verticalCenter: parent.verticalCenter
                source: UiTheme.texture("nowifi")
                width: sourceSize.width / UiTheme.scaleFactor
                height: sourceSize.height / UiTheme.scaleFactor
                smooth: true
            }
        }
    }

    ActionButton {
        objectName: "retryButton"
        visible: !panel.controller.canClose
        width: parent.width
        text: qsTr("بررسی مجدد")
        iconName: "refresh"
        onClicked: panel.controller.retryClicked()
    }
}
