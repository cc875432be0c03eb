import QtQml
import QtQuick
import Pelorin.Engine

// A callout: its content's view at the place its controller computed, on an optional skin,
// with an arrow on the edge that faces the anchor.
Item {
    id: callout

    required property CalloutController controller
    readonly property real arrow: controller.arrowSize
    // The arrow starts a little inside the box, under the skin's soft edge.
    readonly property real inset: 2

    x: controller.box.x
    y: controller.box.y
    width: controller.box.width
    height: controller.box.height

    Binding {
        target: callout.controller
        property: "contentSize"
        value: Qt.size(content.width, content.height)
    }

    Item {
        id: arrowClip
        objectName: "calloutArrow"
        clip: true
        readonly property bool vertical: callout.controller.side === CalloutController.Below
                                         || callout.controller.side === CalloutController.Above
        width: vertical ? 2 * callout.arrow : callout.arrow + callout.inset
        height: vertical ? callout.arrow + callout.inset : 2 * callout.arrow
        x: {
            switch (callout.controller.side) {
            case CalloutController.Right:
                return -callout.arrow;
            case CalloutController.Left:
                return callout.width - callout.inset;
            default:
                return callout.controller.arrowOffset - callout.arrow;
            }
        }
        y: {
            switch (callout.controller.side) {
            case CalloutController.Below:
                return -callout.arrow;
            case CalloutController.Above:
                return callout.height - callout.inset;
            default:
                return callout.controller.arrowOffset - callout.arrow;
            }
        }

        Rectangle {
            width: callout.arrow * Math.SQRT2
            height: width
            rotation: 45
            color: UiTheme.calloutArrowColor
            // Centred on the box's edge, so that half of the square sticks out as a triangle.
            x: (arrowClip.vertical ? callout.arrow : (callout.controller.side === CalloutController.Right ? callout.arrow : callout.inset)) - width / 2
            y: (arrowClip.vertical ? (callout.controller.side === CalloutController.Below ? callout.arrow : callout.inset) : callout.arrow) - height / 2
        }
    }

    NineSlice {
        anchors.fill: parent
        skin: UiTheme.calloutSkin
        centre: UiTheme.calloutSkinCentre
        visible: skin.length > 0
    }

    Loader {
        id: content
        x: callout.controller.padding
        y: callout.controller.padding
        Component.onCompleted: setSource(callout.controller.contentView, {
                                             "controller": callout.controller.content
                                         })
    }
}
