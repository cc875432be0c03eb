import QtQuick
import Pelorin
import Pelorin.Engine

// An item's tile: thumbnail with its corner flag, the name, the type label; right-aligned.
// The fields are those of a tile model's entry; an item that is not stored shows nothing.
Column {
    id: tileView

    property bool stored
    property string name
    property string typeLabel
    property string thumbnail
    property string typeIcon
    property string flag
    property bool flagAtTop
    readonly property real tileWidth: DesignMetrics.tileWidth

    width: tileWidth
    visible: stored

    Item {
        id: pictureBox
        width: tileView.tileWidth
        height: DesignMetrics.pictureHeight

        RoundedImage {
            objectName: "thumbnail"
            anchors.fill: parent
            source: tileView.thumbnail
            placeholderIcon: tileView.typeIcon
        }

        Image {
            objectName: "flag"
            visible: tileView.flag.length > 0
            source: visible ? "image://icons/" + tileView.flag : ""
            width: DesignMetrics.flagWidth
            height: sourceSize.width > 0 ? width * sourceSize.height / sourceSize.width : 0
            anchors.right: parent.right
            anchors.rightMargin: -DesignMetrics.flagOverhang
            y: tileView.flagAtTop ? DesignMetrics.smallGap
                                  : parent.height - height - DesignMetrics.smallGap
            smooth: true
        }
    }

    UiLabel {
        objectName: "name"
        width: tileView.tileWidth
        topPadding: DesignMetrics.smallGap
        bottomPadding: DesignMetrics.smallGap
        label: tileView.name
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
        font.pixelSize: DesignMetrics.normalFontSize
        color: Display.textColor
    }

    UiLabel {
        objectName: "type"
        width: tileView.tileWidth
        topPadding: DesignMetrics.smallGap
        bottomPadding: DesignMetrics.smallGap
        label: tileView.typeLabel
        font.pixelSize: DesignMetrics.normalFontSize
        color: Display.lightColor
    }
}
