import QtQuick

// The main scene; its home screen comes with the home screen's view.
Item {
    id: game
}
