import QtQuick
import Pelorin
import Pelorin.Engine

// The like dialog: the question with "نه" and "آره، خیلی", then after "نه" the comment form.
DialogFrame {
    id: panel

    required property LikePanelController controller

    title: qsTr("نظر شما")
    onCloseClicked: controller.backButtonClicked()

    UiLabel {
        objectName: "question"
        visible: !panel.controller.commentView
        width: parent.width
        label: panel.controller.question
        font.pixelSize: DesignMetrics.largeFontSize
        color: Display.textColor
    }

    TwoButtonRow {
        objectName: "answers"
        visible: !panel.controller.commentView
        width: parent.width
        negativeText: qsTr("نه")
        negativeIcon: "sad"
        affirmativeText: qsTr("آره، خیلی")
        affirmativeIcon: "happy"
        onNegativeClicked: panel.controller.noClicked()
        onAffirmativeClicked: panel.controller.yesClicked()
    }

    Item {
        objectName: "comment"
        visible: panel.controller.commentView
        width: parent.width
        height: DesignMetrics.buttonHeight

        NineSlice {
            anchors.fill: parent
            skin: "downskin"
        }
        TextInput {
            id: comment
            anchors.fill: parent
            anchors.margins: DesignMetrics.gap
            verticalAlignment: TextInput.AlignVCenter
            horizontalAlignment: TextInput.AlignRight
            font.pixelSize: DesignMetrics.largeFontSize
            color: Display.textColor
            clip: true
        }
        UiLabel {
            anchors.fill: comment
            visible: comment.text.length === 0 && !comment.activeFocus
            label: qsTr("نظر خودتون رو اینجا تایپ کنید...")
            wrapMode: Text.NoWrap
            font.pixelSize: DesignMetrics.largeFontSize
            color: Display.textColor
            opacity: 0.5
        }
    }

    ActionButton {
        objectName: "submitButton"
        visible: panel.controller.commentView
        width: parent.width
        text: qsTr("ثبت نظر")
        iconName: "yes"
        onClicked: panel.controller.submitClicked(comment.text)
    }
}
