import QtQuick
import Pelorin.Engine

// A toast's message on the theme's toast skin, as wide as the message.
Item {
    id: toast

    required property ToastController controller

    implicitWidth: message.implicitWidth + 2 * UiTheme.toastPadding
    implicitHeight: UiTheme.toastHeight
    width: implicitWidth
    height: implicitHeight

    NineSlice {
        anchors.fill: parent
        skin: UiTheme.toastSkin
        centre: UiTheme.toastSkinCentre
        visible: UiTheme.toastSkin.length > 0
    }

    Text {
        id: message
        anchors.centerIn: parent
        text: UiTheme.rightToLeft(toast.controller.message)
        textFormat: Text.PlainText
        font.pixelSize: UiTheme.toastFontSize
        color: UiTheme.toastTextColor
    }
}
