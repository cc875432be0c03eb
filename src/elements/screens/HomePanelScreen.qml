import QtQuick
import Pelorin

// The home screen: the header, and below it the home page's list of the slider and the chart
// rows, each under its title bar.
Rectangle {
    id: screen

    required property HomePanelScreenController controller

    color: Display.insideColor
    visible: controller.visible

    // For the show-all hint.
    readonly property ShowAllButtons showAllButtons: ShowAllButtons {}

    HomeHeader {
        id: header
        // Its buttons' touch areas reach a little over the list's top margin.
        z: 1
        width: parent.width
        height: DesignMetrics.headerHeight
        controller: screen.controller.page
    }

    ListView {
        id: page
        objectName: "homePage"
        y: header.height
        width: Display.StageWidth
        height: Display.StageHeight - header.height
        topMargin: DesignMetrics.stageMargin
        bottomMargin: DesignMetrics.stageMargin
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
            required property EntryListModel entries
            required property bool startAtEnd

            width: ListView.view.width
            height: loader.height

            // The row reaches the screen through the page's list, which the screen holds; what
            // it shows takes its values once, as the row's data never change.
            Loader {
                id: loader
                readonly property HomePageController page:
                    (entry.ListView.view.parent as HomePanelScreen).controller.page
                readonly property ShowAllButtons showAllButtons:
                    (entry.ListView.view.parent as HomePanelScreen).showAllButtons

                anchors.horizontalCenter: parent.horizontalCenter
                Component.onCompleted: {
                    if (entry.kind === "slider") {
                        setSource("../home/HomeSlider.qml", {
                                      "controller": loader.page,
                                      "entries": entry.entries
                                  });
                    } else if (entry.kind === "titleBar") {
                        setSource("../home/TitleBar.qml", {
                                      "controller": loader.page,
                                      "chartid": entry.chartid,
                                      "title": entry.title,
                                      "showAllButtons": loader.showAllButtons
                                  });
                    } else {
                        setSource("../home/ChartRow.qml", {
                                      "controller": loader.page,
                                      "chartid": entry.chartid,
                                      "entries": entry.entries,
                                      "startAtEnd": entry.startAtEnd,
                                      "showAllButtons": loader.showAllButtons
                                  });
                    }
                }
            }
        }
    }
}
