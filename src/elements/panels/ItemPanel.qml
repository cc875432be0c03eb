import QtQuick
import Pelorin
import Pelorin.Engine

// The item panel: details at the left, the picture at the right, the description, then the
// play button, or in download mode the waiting text and the progress bar.
DialogFrame {
    id: panel

    required property ItemPanelController controller

    title: controller.title
    closable: controller.stored
    height: Math.min(implicitHeight, DesignMetrics.itemPanelMaxHeight)
    clip: true
    onCloseClicked: controller.backButtonClicked()

    Row {
        visible: panel.controller.stored
        width: parent.width

        Column {
            width: parent.width - picture.width
            padding: DesignMetrics.gap
            spacing: DesignMetrics.gap

            UiLabel {
                objectName: "typeLine"
                width: parent.width - 2 * DesignMetrics.gap
                topPadding: DesignMetrics.smallGap
                bottomPadding: DesignMetrics.smallGap
                label: panel.controller.typeLabel
                font.pixelSize: DesignMetrics.largeFontSize
                color: Display.textColor
            }
            UiLabel {
                objectName: "developer"
                width: parent.width - 2 * DesignMetrics.gap
                label: panel.controller.developer
                font.pixelSize: DesignMetrics.normalFontSize
                color: Display.textColor
            }
            UiLabel {
                objectName: "copyright"
                width: parent.width - 2 * DesignMetrics.gap
                label: panel.controller.copyright
                font.pixelSize: DesignMetrics.normalFontSize
                color: Display.textColor
            }
        }

        Item {
            id: picture
            width: DesignMetrics.tileWidth
            height: thumbnail.height

            Image {
                id: thumbnail
                objectName: "thumbnail"
                width: parent.width
                height: sourceSize.width > 0 ? width * sourceSize.height / sourceSize.width
                                             : DesignMetrics.pictureHeight
                source: panel.controller.thumbnail
                asynchronous: true
                smooth: true
                fillMode: Image.PreserveAspectFit
            }
            Rectangle {
                anchors.fill: thumbnail
                anchors.margins: -DesignMetrics.cornerRadius
                radius: 2 * DesignMetrics.cornerRadius
                color: "transparent"
                border.width: DesignMetrics.cornerRadius
                border.color: Display.insideColor
            }
            Image {
                objectName: "flag"
                visible: panel.controller.flag.length > 0
                source: visible ? "image://icons/" + panel.controller.flag : ""
                width: DesignMetrics.flagWidth
                height: sourceSize.width > 0 ? width * sourceSize.height / sourceSize.width : 0
                anchors.right: parent.right
                anchors.rightMargin: -DesignMetrics.flagOverhang
                y: panel.controller.flagAtTop ? DesignMetrics.smallGap
                                              : thumbnail.height - height - DesignMetrics.smallGap
                smooth: true
            }
        }
    }

    FontMetrics {
        id: descriptionMetrics
        font.pixelSize: DesignMetrics.smallFontSize
    }

    UiLabel {
        objectName: "description"
        visible: panel.controller.stored
        width: Math.min(parent.width, panel.width - 2 * DesignMetrics.gap)
        label: panel.controller.description
        font.pixelSize: DesignMetrics.smallFontSize
        color: Display.textColor
        horizontalAlignment: Text.AlignJustify
        lineHeightMode: Text.FixedHeight
        lineHeight: descriptionMetrics.height + DesignMetrics.gap
    }

    QuietButton {
        id: playButton
        objectName: "playButton"
        visible: panel.controller.stored && !panel.controller.downloadMode
        width: parent.width
        height: DesignMetrics.buttonHeight
        iconName: "play"
        downSkin: "downskin"
        // The hint points at the button where it stands, so it waits until the panel is
        // placed and laid out (and is added above the panel, not while the panel is made).
        function offerHint() {
            if (!visible)
                return;
            panel.forceLayout();
            panel.controller.playButtonAdded(playButton);
        }
        onClicked: panel.controller.playClicked()
        onVisibleChanged: hintLater.restart()
        Component.onCompleted: hintLater.restart()

        // Goes with the button: a panel closed before the event loop comes back never offers
        // the hint, where a deferred call would reach a destroyed object.
        Timer {
            id: hintLater
            interval: 0
            onTriggered: playButton.offerHint()
        }
    }

    UiLabel {
        objectName: "downloadHint"
        visible: panel.controller.downloadMode
        width: Math.min(parent.width, panel.width - 2 * DesignMetrics.gap)
        horizontalAlignment: Text.AlignHCenter
        label: panel.controller.downloadHint
        font.pixelSize: DesignMetrics.normalFontSize
        color: Display.textColor
    }

    Rectangle {
        id: progressBar
        objectName: "progressBar"
        visible: panel.controller.downloadMode
        width: parent.width
        height: DesignMetrics.progressBarHeight
        radius: height / 2
        color: Qt.lighter(Display.mainColor, 1.8)

        Rectangle {
            // The bar fills from the right, where a right-to-left reader starts.
            anchors.right: parent.right
            width: parent.width * Math.max(0, Math.min(1, panel.controller.progress))
            height: parent.height
            radius: progressBar.radius
            color: Display.mainColor
        }
    }
}
