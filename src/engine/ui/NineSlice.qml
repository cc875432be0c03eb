import QtQuick
import Pelorin.Engine

// A 9-slice skin from the theme's atlas. `centre` is the stretchable rectangle in texture
// points, which are stage units; the texture's pixels are points × the scale factor, so the
// image is laid out at that many pixels and shrunk back, and its corners keep their size.
Item {
    id: nineSlice

    property string skin
    property rect centre: Qt.rect(16, 16, 8, 8)
    readonly property int scaleFactor: UiTheme.scaleFactor

    BorderImage {
        transformOrigin: Item.TopLeft
        scale: 1 / nineSlice.scaleFactor
        width: nineSlice.width * nineSlice.scaleFactor
        height: nineSlice.height * nineSlice.scaleFactor
        source: UiTheme.texture(nineSlice.skin)
        border.left: nineSlice.centre.x * nineSlice.scaleFactor
        border.top: nineSlice.centre.y * nineSlice.scaleFactor
        border.right: sourceSize.width - (nineSlice.centre.x + nineSlice.centre.width) * nineSlice.scaleFactor
        border.bottom: sourceSize.height - (nineSlice.centre.y + nineSlice.centre.height) * nineSlice.scaleFactor
        smooth: true
    }
}
