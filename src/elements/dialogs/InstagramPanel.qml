import QtQuick
import Pelorin
import Pelorin.Engine

// The Instagram invitation: one sentence and the button whose icon moves until the user has
// followed the invitation.
DialogFrame {
    id: panel

    required property InstagramPanelController controller

    title: qsTr("اینستاگرام")
    onCloseClicked: controller.backButtonClicked()

    UiLabel {
        objectName: "message"
        width: parent.width
        label: panel.controller.message
        font.pixelSize: DesignMetrics.largeFontSize
        color: Display.textColor
    }

    ActionButton {
        id: go
        objectName: "goButton"
        width: parent.width
        text: qsTr("برو به اینستاگرام پلورین")
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: go.spacing
                layoutDirection: Qt.RightToLeft

                AnimatedIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    frames: panel.controller.iconFrames
                    playing: panel.controller.animated
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: UiTheme.rightToLeft(go.text)
                    textFormat: Text.PlainText
                    font.pixelSize: go.fontSize
                    color: go.labelColor
                }
            }
        }
        onClicked: panel.controller.goClicked()
    }
}
