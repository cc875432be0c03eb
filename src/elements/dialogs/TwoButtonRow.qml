import QtQuick
import Pelorin

// Two action buttons sharing the width: the negative answer on the left, the affirmative
// answer on the right.
Row {
    id: row

    property string negativeIcon: "no"
    property string negativeText
    property string affirmativeIcon: "yes"
    property string affirmativeText

    signal negativeClicked
    signal affirmativeClicked


    ActionButton {
        objectName: "negativeButton"
        width: row.width / 2
        iconName: row.negativeIcon
        text: row.negativeText
        onClicked: row.negativeClicked()
    }
    ActionButton {
        objectName: "affirmativeButton"
        width: row.width / 2
        iconName: row.affirmativeIcon
        text: row.affirmativeText
        onClicked: row.affirmativeClicked()
    }
}
