import QtQuick
import Pelorin
import Pelorin.Engine

// A chart's row of tiles. The entries run against the chart's order, so the first item is the
// last entry; a long row starts at its right-hand end, a short one is aligned right.
Item {
    id: row

    required property HomePageController controller
    required property string chartid
    required property EntryListModel entries
    required property bool startAtEnd
    // The title bar's "همه" button, where the show-all hint points.
    property Item showAllButton

    width: Cache.StageWidth - 30
    height: Math.round(650 * Cache.PositionRatioX)

    ListView {
        id: strip
        objectName: "chartRow"
        anchors.right: parent.right
        width: Math.min(contentWidth, parent.width)
        height: parent.height
        orientation: ListView.Horizontal
        spacing: 10
        topMargin: 5
        bottomMargin: 10
        cacheBuffer: Math.round(288 * Cache.PositionRatioX) + 10
        boundsBehavior: Flickable.StopAtBounds
        clip: false
        model: row.entries

        delegate: Item {
            required property var accessory
            required property var record
            width: Math.round(288 * Cache.PositionRatioX)
            height: strip.height - strip.topMargin - strip.bottomMargin

            ItemTileView {
                anchors.right: parent.right
                tile: parent.accessory
            }
            MouseArea {
                anchors.fill: parent
                onClicked: row.controller.itemChosen(parent.record)
            }
        }

        onMovementEnded: row.controller.chartRowScrolled(row.chartid, row.showAllButton)
        Component.onCompleted: {
            if (row.startAtEnd)
                positionViewAtEnd();
        }
    }
}
