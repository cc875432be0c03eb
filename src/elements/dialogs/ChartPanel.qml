import QtQuick
import Pelorin
import Pelorin.Engine

// A whole chart over the stage: the header with the title and the close button, and the grid
// of tiles three to a row, or the wait text until the chart is current.
Rectangle {
    id: panel

    required property ChartPanelController controller

    width: Display.StageWidth
    height: Display.StageHeight
    color: Display.insideColor
    visible: controller.visible

    Item {
        id: header
        width: parent.width
        height: DesignMetrics.headerHeight

        UiLabel {
            objectName: "dialogTitle"
            anchors.centerIn: parent
            width: parent.width - 2 * header.height
            height: parent.height
            label: panel.controller.title
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            font.pixelSize: DesignMetrics.largeFontSize
            color: Display.textColor
        }
        QuietButton {
            objectName: "closeButton"
            anchors.right: parent.right
            width: height
            height: parent.height
            iconName: "close"
            downSkin: "downskin"
            // Kept on the stage, at its top-right corner.
            touchArea: DesignMetrics.touchArea(
                           width, height, -Math.max(0, DesignMetrics.touchSize - width) / 2,
                           Math.max(0, DesignMetrics.touchSize - height) / 2)
            onClicked: panel.controller.onBackButton()
        }
    }

    GridView {
        id: grid
        objectName: "chartGrid"
        visible: panel.controller.filled
        y: header.height
        x: DesignMetrics.gap
        width: parent.width - 2 * DesignMetrics.gap
        height: parent.height - header.height
        topMargin: DesignMetrics.gap
        bottomMargin: DesignMetrics.gap
        cellWidth: width / 3
        cellHeight: tileHeight.height + DesignMetrics.chartRowGap
        boundsBehavior: Flickable.StopAtBounds
        flickDeceleration: DesignMetrics.flickDeceleration
        maximumFlickVelocity: DesignMetrics.maximumFlickVelocity
        model: panel.controller.entries

        // A delegate reaches the panel through its view, which the panel holds.
        delegate: Item {
            id: cell

            required property string itemid
            required property bool stored
            required property string name
            required property string typeLabel
            required property string thumbnail
            required property string typeIcon
            required property string flag
            required property bool flagAtTop
            width: (GridView.view as GridView).cellWidth
            height: (GridView.view as GridView).cellHeight

            ItemTileView {
                anchors.horizontalCenter: parent.horizontalCenter
                stored: cell.stored
                name: cell.name
                typeLabel: cell.typeLabel
                thumbnail: cell.thumbnail
                typeIcon: cell.typeIcon
                flag: cell.flag
                flagAtTop: cell.flagAtTop
            }
            MouseArea {
                anchors.fill: parent
                onClicked: (cell.GridView.view.parent as ChartPanel).controller.itemTriggered(
                               cell.itemid)
            }
        }
    }

    // Measures a tile, so that the rows are as high as their tiles.
    ItemTileView {
        id: tileHeight
        visible: false
        stored: true
        name: " "
        typeLabel: " "
    }

    UiLabel {
        objectName: "waitLabel"
        visible: panel.controller.stored && !panel.controller.filled
        width: Display.StageWidth / 2
        height: DesignMetrics.buttonHeight
        x: (parent.width - width) / 2
        y: header.height + (parent.height - header.height - height) / 2
        horizontalAlignment: Text.AlignHCenter
        label: qsTr("لطفا صبر کنید...")
        font.pixelSize: DesignMetrics.largeFontSize
        color: Display.mainColor
    }
}
