import QtQuick
import Pelorin
import Pelorin.Engine

DialogFrame {
    id: panel

    required property SettingsPanelController controller

    title: "تنظیمات"
    framePadding: 10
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
            anchors.leftMargin: 10
            height: parent.height
            font.pixelSize: Cache.LargeFontSize
            color: Cache.textColor
        }
        ToggleSwitch {
            id: rowSwitch
            anchors.left: parent.left
            anchors.leftMargin: 1
            width: switchRow.switchWidth
            height: parent.height
            fontSize: Cache.NormalFontSize
            checkedTextColor: Cache.textColor
            uncheckedTextColor: "#CC0000"
            checkedColor: Cache.mainColor
            onToggled: switchRow.toggled(checked)
        }
    }

    SwitchRow {
        id: soundRow
        objectName: "soundRow"
        switchWidth: panel.switchWidth
        label: "صدا"
        checkedText: "وصل"
        uncheckedText: "قطع"
        checked: panel.controller.sound
        onToggled: on => panel.controller.setSound(on)
    }
    SwitchRow {
        id: repeatRow
        objectName: "repeatRow"
        switchWidth: panel.switchWidth
        label: "تکرار"
        checkedText: "فعال"
        uncheckedText: "غیرفعال"
        checked: panel.controller.repeat
        onToggled: on => panel.controller.setRepeat(on)
    }
    UiLabel {
        objectName: "versionRow"
        width: parent.width
        label: panel.controller.versionText
        font.pixelSize: Cache.NormalFontSize
        color: Cache.textColor
    }
    UiLabel {
        objectName: "rightsRow"
        width: parent.width
        label: "تمامی حقوق این نرم‌افزار برای پلورین محفوظ است."
        font.pixelSize: Cache.NormalFontSize
        color: Cache.textColor
    }
}
