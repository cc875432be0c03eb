import QtQuick
import Pelorin
import Pelorin.Engine

// A dialog's action button: quiet, 128 design units high, the label in the main colour.
QuietButton {
    height: Math.round(128 * Cache.PositionRatioY)
    downSkin: "downskin"
    fontSize: Cache.LargeFontSize
    labelColor: Cache.mainColor
}
