import QtQuick
import Pelorin.Engine

// A Persian label: right-aligned, and a right-to-left paragraph whatever its first character.
// Set `label`, not `text`. The kit does not mirror layouts: views are laid out in physical
// terms (right is right), so the alignment here is the alignment on screen.
Text {
    property string label

    text: UiTheme.rightToLeft(label)
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignRight
    verticalAlignment: Text.AlignVCenter
    wrapMode: Text.Wrap
}
