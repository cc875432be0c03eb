import QtQuick
import Pelorin
import Pelorin.Engine

// A chart row's title bar: "همه" at the left edge, the chart's name at the right; both open the
// chart panel.
Item {
    id: titleBar

    required property HomePageController controller
    required property string chartid
    required property string title
    readonly property alias showAllButton: showAll
    // Where the show-all hint looks for this bar's button; none for a bar on its own.
    property ShowAllButtons showAllButtons

    Component.onCompleted: {
        if (showAllButtons)
            showAllButtons.attach(chartid, showAll);
    }
    Component.onDestruction: {
        if (showAllButtons)
            showAllButtons.detach(chartid, showAll);
    }

    width: DesignMetrics.rowWidth
    height: DesignMetrics.titleBarHeight

    QuietButton {
        id: showAll
        objectName: "showAllButton"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.bottomMargin: DesignMetrics.gap
        leftPadding: DesignMetrics.gap
        rightPadding: DesignMetrics.gap
        topPadding: DesignMetrics.pillPadding
        bottomPadding: DesignMetrics.pillPadding
        text: qsTr("همه")
        fontSize: DesignMetrics.normalFontSize
        labelColor: Display.insideColor
        background: NineSlice {
            skin: "bgskinp"
            centre: Qt.rect(16, 4, 8, 1)
        }
        onClicked: titleBar.controller.openChartPanel(titleBar.chartid)
    }

    QuietButton {
        objectName: "titleButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: DesignMetrics.gap
        text: titleBar.title
        fontSize: DesignMetrics.largeFontSize
        labelColor: Display.textColor
        onClicked: titleBar.controller.openChartPanel(titleBar.chartid)
    }
}
