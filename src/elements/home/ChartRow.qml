import QtQuick
import Pelorin

// A chart's row of tiles. The entries run against the chart's order, so the first item is the
// last entry; a long row starts at its right-hand end, a short one is aligned right.
Item {
    id: row

    required property HomePageController controller
    required property string chartid
    required property TileListModel entries
    required property bool startAtEnd
    // The title bars' buttons by chart: the show-all hint points at this chart's.
    property ShowAllButtons showAllButtons

    width: DesignMetrics.rowWidth
    height: DesignMetrics.rowHeight
    // Between the strip's margins.
    readonly property real tileHeight: strip.height - strip.topMargin - strip.bottomMargin

    ListView {
        id: strip
        objectName: "chartRow"
        anchors.right: parent.right
        width: Math.min(contentWidth, parent.width)
        height: parent.height
        orientation: ListView.Horizontal
        spacing: DesignMetrics.gap
        topMargin: DesignMetrics.smallGap
        bottomMargin: DesignMetrics.gap
        cacheBuffer: DesignMetrics.tileWidth + spacing
        boundsBehavior: Flickable.StopAtBounds
        flickDeceleration: DesignMetrics.flickDeceleration
        maximumFlickVelocity: DesignMetrics.maximumFlickVelocity
        clip: false
        model: row.entries

        // A tile reaches the row through the strip, which the row holds.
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
            width: DesignMetrics.tileWidth
            height: (cell.ListView.view.parent as ChartRow).tileHeight

            ItemTileView {
                anchors.right: parent.right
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
                onClicked: (cell.ListView.view.parent as ChartRow).controller.itemChosen(
                               cell.itemid)
            }
        }

        // Without its title bar's button the row has nothing to point at; it keeps listening.
        onMovementEnded: {
            if (row.showAllButtons && row.showAllButtons.button(row.chartid))
                row.controller.chartRowScrolled(row.chartid, row.showAllButtons.button(row.chartid));
        }
        Component.onCompleted: {
            if (row.startAtEnd)
                positionViewAtEnd();
        }
    }
}
