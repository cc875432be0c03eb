import QtQuick
import Pelorin
import Pelorin.Engine

// Hours on the left, minutes on the right, read as HH:MM; the negative button under the hours
// and the affirmative one under the minutes.
DialogFrame {
    id: panel

    required property TimerPanelController controller

    title: qsTr("تایمر")
    onCloseClicked: controller.backButtonClicked()

    component TimerColumn: Column {
        id: timerColumn

        property alias caption: captionLabel.label
        property alias model: list.model
        property int selectedIndex
        property alias buttonIcon: button.iconName
        signal selected(int index)
        signal buttonClicked

        spacing: DesignMetrics.gap

        UiLabel {
            id: captionLabel
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: DesignMetrics.largeFontSize
            color: Display.textColor
        }
        SpinnerList {
            id: list
            width: parent.width
            rowHeight: DesignMetrics.spinnerRowHeight
            fontSize: DesignMetrics.normalFontSize
            textColor: Display.textColor
            selectionSkin: "downskin"
            currentIndex: timerColumn.selectedIndex
            onCurrentIndexChanged: timerColumn.selected(currentIndex)
        }
        ActionButton {
            id: button
            width: parent.width
            onClicked: timerColumn.buttonClicked()
        }
    }

    Row {
        id: columns
        width: parent.width
        spacing: DesignMetrics.gap

        TimerColumn {
            objectName: "hourColumn"
            width: (columns.width - columns.spacing) / 2
            caption: qsTr("ساعت")
            model: panel.controller.hourList
            selectedIndex: panel.controller.hourIndex
            onSelected: index => panel.controller.hourIndex = index
            buttonIcon: "no"
            onButtonClicked: panel.controller.cancel()
        }
        TimerColumn {
            objectName: "minuteColumn"
            width: (columns.width - columns.spacing) / 2
            caption: qsTr("دقیقه")
            model: panel.controller.minuteList
            selectedIndex: panel.controller.minuteIndex
            onSelected: index => panel.controller.minuteIndex = index
            buttonIcon: "yes"
            onButtonClicked: panel.controller.confirm()
        }
    }
}
