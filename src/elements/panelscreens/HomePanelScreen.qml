import QtQuick
import Pelorin
import Pelorin.Engine

// The home screen: the header, and below it the home page's list of the slider and the chart
// rows, each under its title bar.
Rectangle {
    id: screen

    required property HomePanelScreenController controller
    readonly property real headerHeight: Math.round(144 * Cache.PositionRatioY)

    color: Cache.insideColor
    visible: controller.visible

    // For the show-all hint.
    ShowAllButtons {
        id: showAllButtons
    }

    HomeHeader {
        id: header
        width: parent.width
        height: screen.headerHeight
        controller: screen.controller.page
    }

    ListView {
        id: page
        objectName: "homePage"
        y: header.height
        width: Cache.StageWidth
        height: Cache.StageHeight - header.height
        topMargin: 15
        bottomMargin: 15
        boundsBehavior: Flickable.StopAtBounds
        flickDeceleration: DesignMetrics.flickDeceleration
        maximumFlickVelocity: DesignMetrics.maximumFlickVelocity
        clip: true
        model: screen.controller.page.rows

        delegate: Item {
            id: entry

            required property string kind
            required property string chartid
            required property string title
            required property var entries
            required property bool startAtEnd

            width: page.width
            height: loader.item ? loader.item.height : 0

            Loader {
                id: loader
                anchors.horizontalCenter: parent.horizontalCenter
                sourceComponent: entry.kind === "slider" ? sliderComponent
                               : entry.kind === "titleBar" ? titleBarComponent : rowComponent
            }

            Component {
                id: sliderComponent
                HomeSlider {
                    controller: screen.controller.page
                    entries: entry.entries
                }
            }
            Component {
                id: titleBarComponent
                TitleBar {
                    controller: screen.controller.page
                    chartid: entry.chartid
                    title: entry.title
                    Component.onCompleted: showAllButtons.attach(entry.chartid, showAllButton)
                    Component.onDestruction: showAllButtons.detach(entry.chartid, showAllButton)
                }
            }
            Component {
                id: rowComponent
                ChartRow {
                    controller: screen.controller.page
                    chartid: entry.chartid
                    entries: entry.entries
                    startAtEnd: entry.startAtEnd
                    showAllButton: showAllButtons.byChart[entry.chartid] ?? null
                }
            }
        }
    }
}
