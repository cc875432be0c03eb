import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Pelorin.Engine

// A spinner list of text items: no background, the selected row marked by a 9-slice skin.
// Numeric pickers stay in their own order: nothing here is mirrored.
Basic.Tumbler {
    id: list

    property int fontSize: 11
    property color textColor: "black"
    property string selectionSkin
    property rect selectionSkinCentre: Qt.rect(16, 16, 8, 8)
    property real rowHeight: 40

    visibleItemCount: 3
    implicitHeight: rowHeight * visibleItemCount

    background: Item {
        NineSlice {
            skin: list.selectionSkin
            centre: list.selectionSkinCentre
            visible: list.selectionSkin.length > 0
            width: parent.width
            height: list.rowHeight
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    // The delegate reaches the list through its attached property only.
    font.pixelSize: fontSize
    palette.text: textColor

    delegate: Text {
        id: row

        required property string modelData
        required property int index
        readonly property T.Tumbler spinner: T.Tumbler.tumbler

        text: modelData
        textFormat: Text.PlainText
        font.pixelSize: T.Tumbler.tumbler.font.pixelSize
        color: (T.Tumbler.tumbler as SpinnerList).textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        opacity: 1.0 - Math.abs(T.Tumbler.displacement) / (T.Tumbler.tumbler.visibleItemCount / 2 + 0.5)

        // A tap on a row beside the selection selects it, as dragging it there does.
        TapHandler {
            onTapped: row.spinner.currentIndex = row.index
        }
    }
}
