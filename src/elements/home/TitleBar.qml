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

    // A button's touch area grows up from the bar's bottom edge, which it does not cross: the
    // row below is another control.
    function touchAround(width: real, height: real): rect {
        const below = Math.max(0, DesignMetrics.touchSize - height) / 2;
        return DesignMetrics.touchArea(width, height, 0, Math.min(0, DesignMetrics.gap - below));
    }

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
        // A finger's square around the skin, kept within the bar.
        touchArea: titleBar.touchAround(width, height)
        fontSize: DesignMetrics.normalFontSize
        labelColor: Display.insideColor
        background: NineSlice {
            skin: "bgskinp"
            centre: Qt.rect(16, 4, 8, 1)
        }
        onClicked: titleBar.controller.openChartPanel(titleBar.chartid)
    }

    // A long name gives way to "همه": it ends in an ellipsis, as the chart panel's title does.
    QuietButton {
        objectName: "titleButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: DesignMetrics.gap
        width: Math.min(implicitWidth,
                        titleBar.width - Math.max(showAll.width + DesignMetrics.gap,
                                                  showAll.touchArea.x + showAll.touchArea.width))
        text: titleBar.title
        touchArea: titleBar.touchAround(width, height)
        contentItem: UiLabel {
            objectName: "titleLabel"
            label: titleBar.title
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            font.pixelSize: DesignMetrics.largeFontSize
            color: Display.textColor
        }
        onClicked: titleBar.controller.openChartPanel(titleBar.chartid)
    }
}
