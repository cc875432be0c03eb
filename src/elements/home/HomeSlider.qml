import QtQuick
import Pelorin

// The slider: one slide per page under the glow. The controller's page is shown; the user's
// swipes stop its timer and report the page where the strip comes to rest.
Item {
    id: slider

    required property HomePageController controller
    required property SlideListModel entries
    readonly property real slideWidth: DesignMetrics.rowWidth

    width: slideWidth
    height: slideWidth / 2

    ListView {
        id: strip
        objectName: "slider"
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: DesignMetrics.gap
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: 0
        preferredHighlightEnd: slider.slideWidth
        highlightMoveDuration: 0
        boundsBehavior: Flickable.StopAtBounds
        flickDeceleration: DesignMetrics.flickDeceleration
        maximumFlickVelocity: DesignMetrics.maximumFlickVelocity
        clip: true
        model: slider.entries
        currentIndex: slider.controller.sliderPage

        // A slide is as large as the strip and reaches the slider through it.
        delegate: Item {
            id: slide

            required property string itemid
            required property string picture
            width: ListView.view.width
            height: ListView.view.height

            RoundedImage {
                objectName: "slide"
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                source: slide.picture
            }
            MouseArea {
                anchors.fill: parent
                onClicked: (slide.ListView.view.parent as HomeSlider).controller.itemChosen(
                               slide.itemid)
            }
        }

        onMovementStarted: slider.controller.sliderScrollStart()
        onMovementEnded: slider.controller.sliderScrollComplete(currentIndex)

        Connections {
            target: slider.controller
            function onSliderPageChanged() {
                strip.highlightMoveDuration = slider.controller.sliderAnimated ? 500 : 0;
                strip.currentIndex = slider.controller.sliderPage;
            }
        }
    }

    SliderGlow {
        objectName: "sliderGlow"
        x: -DesignMetrics.stageMargin
        width: Display.StageWidth
        height: slider.height
        stageWidth: Display.StageWidth
        stageHeight: slider.height
        running: RootController.rendering
    }
}
