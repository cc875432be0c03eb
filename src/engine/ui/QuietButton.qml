import QtQuick
import QtQuick.Templates as T
import Pelorin.Engine

// The quiet button: no skin at rest, a 9-slice skin while pressed, an icon to the right of its
// label, both centred. Set `text` for the label and `iconName` for a texture of the atlas.
T.AbstractButton {
    id: button

    property string iconName
    property real iconScale: 1
    property string downSkin
    property rect downSkinCentre: Qt.rect(16, 16, 8, 8)
    property color labelColor: "black"
    property color downLabelColor: labelColor
    property int fontSize: UiTheme.buttonFontSize
    // Where a finger may touch the button, in its own coordinates: by default the button
    // itself; larger, it lets a small drawing be hit as a finger needs.
    property rect touchArea: Qt.rect(0, 0, width, height)

    containmentMask: Item {
        x: button.touchArea.x
        y: button.touchArea.y
        width: button.touchArea.width
        height: button.touchArea.height
    }
    spacing: UiTheme.buttonSpacing
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(implicitContentHeight, 1) + topPadding + bottomPadding

    background: NineSlice {
        skin: button.downSkin
        centre: button.downSkinCentre
        visible: button.down && button.downSkin.length > 0
    }

    contentItem: ButtonLabel {
        iconName: button.iconName
        iconScale: button.iconScale
        text: button.text
        fontSize: button.fontSize
        color: button.down ? button.downLabelColor : button.labelColor
        spacing: button.spacing
    }
}
