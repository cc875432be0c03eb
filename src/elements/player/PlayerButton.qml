import QtQuick
import Pelorin
import Pelorin.Engine

// One of the player's six buttons: a quiet icon button filling its square of the layout, hit
// anywhere in its touch area.
QuietButton {
    property rect area
    property rect touch

    x: area.x
    y: area.y
    width: area.width
    height: area.height
    downSkin: "downskin"
    downSkinCentre: Qt.rect(16, 16, 8, 8)
    iconScale: Display.ItemRatio
    touchArea: Qt.rect(touch.x - area.x, touch.y - area.y, touch.width, touch.height)
}
