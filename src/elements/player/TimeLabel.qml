import QtQuick
import Pelorin

// One of the track bar's times, centred in its box of the layout.
Text {
    property rect area

    x: area.x
    y: area.y
    width: area.width
    height: area.height
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    font.pixelSize: DesignMetrics.smallFontSize
    color: Display.textColor
}
