import QtQuick
import Pelorin
import Pelorin.Engine

// The frame every dialog shares: a 9-slice background, a header with the title and the close
// button at its right-hand end, then the content in one column whose children set their
// width to the column's. The height follows the content.
Item {
    id: frame

    property string title
    property color titleColor: Display.textColor
    property string backgroundSkin: "bgskin"
    property string closeIcon: "close"
    property string closeDownSkin: "downskin"
    property bool closable: true
    // The panel's own padding (the settings dialog has one), then the column's.
    property real framePadding: 0
    property real contentPadding: DesignMetrics.gap
    property real contentSpacing: DesignMetrics.gap
    readonly property real contentWidth: width - 2 * (framePadding + contentPadding)
    default property alias content: column.data

    signal closeClicked

    width: DesignMetrics.dialogWidth
    implicitHeight: 2 * framePadding + header.height + column.implicitHeight + 2 * contentPadding
    height: implicitHeight

    NineSlice {
        anchors.fill: parent
        skin: frame.backgroundSkin
    }

    Item {
        id: header
        x: frame.framePadding
        y: frame.framePadding
        width: frame.width - 2 * frame.framePadding
        height: DesignMetrics.headerHeight

        UiLabel {
            objectName: "dialogTitle"
            anchors.centerIn: parent
            width: parent.width - 2 * header.height
            height: parent.height
            label: frame.title
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            font.pixelSize: DesignMetrics.largeFontSize
            color: frame.titleColor
        }

        QuietButton {
            objectName: "closeButton"
            visible: frame.closable
            anchors.right: parent.right
            width: height
            height: parent.height
            iconName: frame.closeIcon
            downSkin: frame.closeDownSkin
            touchArea: DesignMetrics.touchArea(width, height, 0, 0)
            onClicked: frame.closeClicked()
        }
    }

    // Lays the content out now, for a child that reads its own position before the next frame.
    function forceLayout() {
        column.forceLayout();
    }

    Column {
        id: column
        x: frame.framePadding + frame.contentPadding
        y: header.y + header.height + frame.contentPadding
        width: frame.contentWidth
        spacing: frame.contentSpacing
    }
}
