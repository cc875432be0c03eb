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
        id: details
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

            // The tiles' placeholder stands in while the picture loads or cannot load.
            RoundedImage {
                id: thumbnail
                objectName: "thumbnail"
                width: parent.width
                height: sourceSize.width > 0 ? width * sourceSize.height / sourceSize.width
                                             : DesignMetrics.pictureHeight
                source: panel.controller.thumbnail
                placeholderIcon: panel.controller.typeIcon
                fillMode: Image.PreserveAspectFit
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

    // The description takes the height the panel's greatest height leaves it and scrolls
    // within it, so that the play button (or the download's progress) stays in the frame.
    Item {
        id: descriptionBox
        readonly property real room: DesignMetrics.itemPanelMaxHeight - DesignMetrics.headerHeight
                                     - 2 * panel.contentPadding - details.height
                                     - 2 * panel.contentSpacing - footerHeight
        readonly property real footerHeight: panel.controller.downloadMode
                                             ? downloadHint.height + panel.contentSpacing
                                               + progressBar.height
                                             : playButton.height

        visible: panel.controller.stored
        width: Math.min(parent.width, panel.width - 2 * DesignMetrics.gap)
        height: Math.min(description.implicitHeight,
                         Math.max(description.lineHeight, room))

        Flickable {
            id: descriptionView
            objectName: "descriptionView"
            anchors.fill: parent
            contentWidth: width
            contentHeight: description.implicitHeight
            interactive: contentHeight > height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            flickDeceleration: DesignMetrics.flickDeceleration
            maximumFlickVelocity: DesignMetrics.maximumFlickVelocity

            UiLabel {
                id: description
                objectName: "description"
                width: descriptionView.width
                label: panel.controller.description
                font.pixelSize: DesignMetrics.smallFontSize
                color: Display.textColor
                horizontalAlignment: Text.AlignJustify
                lineHeightMode: Text.FixedHeight
                lineHeight: descriptionMetrics.height + DesignMetrics.gap
            }
        }

        // Where the text stands in the whole, at the edge where its lines end. The view's
        // content starts at its top, so the shown part is contentY and height of contentHeight.
        Rectangle {
            objectName: "descriptionScrollBar"
            visible: descriptionView.interactive
            x: 0
            y: descriptionView.contentY / descriptionView.contentHeight * parent.height
            width: DesignMetrics.scrollBarWidth
            height: descriptionView.height / descriptionView.contentHeight * parent.height
            radius: width / 2
            color: Display.lightColor
        }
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
        id: downloadHint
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
