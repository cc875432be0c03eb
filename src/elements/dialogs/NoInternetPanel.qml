import QtQuick
import Pelorin
import Pelorin.Engine

// The no-internet notice: the message with the "nowifi" picture at its right; the blocking
// form has the retry button instead of the close button, with what became of the last retry
// above it.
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
                // Two even lines rather than a full one and a stray word.
                width: LineBalance.width(text, font,
                                         panel.contentWidth - picture.width - DesignMetrics.gap)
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

    UiLabel {
        objectName: "retryStatus"
        visible: label.length > 0
        x: (parent.width - width) / 2
        width: LineBalance.width(text, font, parent.width)
        horizontalAlignment: Text.AlignHCenter
        label: panel.controller.retryStatus
        font.pixelSize: DesignMetrics.normalFontSize
        color: panel.controller.retry === NoInternetPanelController.Failed ? Display.mainColor
                                                                            : Display.lightColor
    }

    // Waits, dimmed, while the retry's login is under way.
    ActionButton {
        objectName: "retryButton"
        visible: !panel.controller.canClose
        enabled: panel.controller.retry !== NoInternetPanelController.Trying
        opacity: enabled ? 1 : 0.4
        width: parent.width
        text: qsTr("بررسی مجدد")
        iconName: "refresh"
        onClicked: panel.controller.retryClicked()
    }
}
