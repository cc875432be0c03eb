import QtQuick
import Pelorin
import Pelorin.Engine

// The child lock's notice: a toast on the purple skin, centred on the stage's width and on the
// child-lock button's line, while there is a toast to show.
Item {
    id: notice

    property ToastController toast
    property real centreY

    objectName: "toast"
    visible: toast !== null
    width: message.implicitWidth + 2 * DesignMetrics.gap
    height: DesignMetrics.toastHeight
    x: (Display.StageWidth - width) / 2
    y: centreY - height / 2

    // The skin lets the scene show through; the message stays whole.
    NineSlice {
        anchors.fill: parent
        opacity: 0.8
        skin: "bgskinp"
        centre: Qt.rect(16, 4, 8, 2)
    }

    Text {
        id: message
        anchors.centerIn: parent
        text: notice.toast ? UiTheme.rightToLeft(notice.toast.message) : ""
        textFormat: Text.PlainText
        font.pixelSize: DesignMetrics.normalFontSize
        color: Display.insideColor
    }
}
