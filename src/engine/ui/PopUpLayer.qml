import QtQuick
import Pelorin.Engine

// The pop-ups of PopUpManager above the scene, bottom first. Under each modal pop-up an
// overlay dims what lies below and takes its touches; a centred pop-up is centred on the
// layer, any other one places itself. Give the layer the stage's size.
Item {
    id: popUpLayer

    Component.onCompleted: PopUpManager.layer = popUpLayer

    Repeater {
        model: PopUpManager

        delegate: Item {
            id: slot

            required property QtObject controller
            required property url view
            required property bool modal
            required property bool centred
            required property color overlayColor

            anchors.fill: parent

            Rectangle {
                anchors.fill: parent
                visible: slot.modal
                color: slot.overlayColor

                MouseArea {
                    anchors.fill: parent
                    objectName: "modalOverlay"
                }
            }

            Loader {
                id: loader
                x: slot.centred && item ? Math.round((slot.width - (item as Item).width) / 2) : 0
                y: slot.centred && item ? Math.round((slot.height - (item as Item).height) / 2) : 0
                Component.onCompleted: setSource(slot.view, {
                                                     "controller": slot.controller
                                                 })
            }
        }
    }
}
