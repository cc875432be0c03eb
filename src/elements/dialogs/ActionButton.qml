import QtQuick
import Pelorin
import Pelorin.Engine

// A dialog's action button: quiet, the label in the main colour.
QuietButton {
    height: DesignMetrics.buttonHeight
    downSkin: "downskin"
    fontSize: DesignMetrics.largeFontSize
    labelColor: Display.mainColor
}
