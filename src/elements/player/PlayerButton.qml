import QtQuick
import Pelorin
import Pelorin.Engine

// One of the player's six buttons: a quiet icon button filling its square of the layout.
QuietButton {
    property rect area

    x: area.x
    y: area.y
    width: area.width
    height: area.height
    downSkin: "downskin"
    downSkinCentre: Qt.rect(16, 16, 8, 8)
    iconScale: Display.ItemRatio
}
