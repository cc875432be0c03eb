import QtQuick
import Pelorin
import Pelorin.Engine

DialogFrame {
    id: panel

    required property SettingsPanelController controller

    title: qsTr("تنظیمات")
    framePadding: DesignMetrics.gap
    contentPadding: 0
    onCloseClicked: controller.backButtonClicked()

    // Both switches as wide as the wider one.
    readonly property real switchWidth: Math.max(soundRow.switchImplicitWidth, repeatRow.switchImplicitWidth)

    component SwitchRow: Item {
        id: switchRow

        property alias label: rowLabel.label
        property alias checkedText: rowSwitch.checkedText
        property alias uncheckedText: rowSwitch.uncheckedText
        property alias checked: rowSwitch.checked
        readonly property real switchImplicitWidth: rowSwitch.implicitWidth
        property real switchWidth: rowSwitch.implicitWidth
        signal toggled(bool on)

        width: parent.width
        height: Math.max(rowLabel.implicitHeight, rowSwitch.implicitHeight)

        UiLabel {
            id: rowLabel
            anchors.right: parent.right
            anchors.rightMargin: 1
            anchors.left: rowSwitch.right
            anchors.leftMargin: DesignMetrics.gap
            height: parent.height
            font.pixelSize: DesignMetrics.largeFontSize
            color: Display.textColor
        }
        ToggleSwitch {
            id: rowSwitch
            anchors.left: parent.left
            anchors.leftMargin: 1
            width: switchRow.switchWidth
            height: parent.height
            fontSize: DesignMetrics.normalFontSize
            checkedTextColor: Display.textColor
            uncheckedTextColor: "#CC0000"
            checkedColor: Display.mainColor
            onToggled: switchRow.toggled(checked)
        }
    }

    SwitchRow {
        id: soundRow
        objectName: "soundRow"
        switchWidth: panel.switchWidth
        label: qsTr("صدا")
        checkedText: qsTr("وصل")
        uncheckedText: qsTr("قطع")
        checked: panel.controller.sound
        onToggled: on => panel.controller.setSound(on)
    }
    SwitchRow {
        id: repeatRow
        objectName: "repeatRow"
        switchWidth: panel.switchWidth
        label: qsTr("تکرار")
        checkedText: qsTr("فعال")
        uncheckedText: qsTr("غیرفعال")
        checked: panel.controller.repeat
        onToggled: on => panel.controller.setRepeat(on)
    }
    UiLabel {
        objectName: "versionRow"
        width: parent.width
        label: panel.controller.versionText
        font.pixelSize: DesignMetrics.normalFontSize
        color: Display.textColor
    }
    UiLabel {
        objectName: "rightsRow"
        width: parent.width
        label: qsTr("تمامی حقوق این نرم‌افزار برای پلورین محفوظ است.")
        font.pixelSize: DesignMetrics.normalFontSize
        color: Display.textColor
    }
}
