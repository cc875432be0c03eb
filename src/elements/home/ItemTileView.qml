import QtQuick
import Pelorin
import Pelorin.Engine

// An item's tile: thumbnail with its corner flag, the name, the type label; right-aligned.
// `tile` is the accessory of an entry; without one the tile shows nothing.
Column {
    id: tileView

    property var tile
    readonly property bool hasTile: tile !== undefined && tile !== null
    readonly property real tileWidth: DesignMetrics.tileWidth

    width: tileWidth
    visible: hasTile

    Item {
        id: pictureBox
        width: tileView.tileWidth
        height: DesignMetrics.pictureHeight

        RoundedImage {
            objectName: "thumbnail"
            anchors.fill: parent
            source: tileView.hasTile ? tileView.tile.thumbnail : ""
            placeholderIcon: tileView.hasTile ? tileView.tile.typeIcon : ""
        }

        Image {
            objectName: "flag"
            visible: tileView.hasTile && tileView.tile.flag.length > 0
            source: visible ? "image://icons/" + tileView.tile.flag : ""
            width: DesignMetrics.flagWidth
            height: sourceSize.width > 0 ? width * sourceSize.height / sourceSize.width : 0
            anchors.right: parent.right
            anchors.rightMargin: -3
            y: tileView.hasTile && tileView.tile.flagAtTop ? DesignMetrics.smallGap
                                                           : parent.height - height - DesignMetrics.smallGap
            smooth: true
        }
    }

    UiLabel {
        objectName: "name"
        width: tileView.tileWidth
        topPadding: DesignMetrics.smallGap
        bottomPadding: DesignMetrics.smallGap
        label: tileView.hasTile ? tileView.tile.name : ""
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
        font.pixelSize: Cache.NormalFontSize
        color: Cache.textColor
    }

    UiLabel {
        objectName: "type"
        width: tileView.tileWidth
        topPadding: DesignMetrics.smallGap
        bottomPadding: DesignMetrics.smallGap
        label: tileView.hasTile ? tileView.tile.typeLabel : ""
        font.pixelSize: Cache.NormalFontSize
        color: Cache.lightColor
    }
}
