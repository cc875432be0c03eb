pragma Singleton
import QtQuick
import Pelorin

// The screens' sizes by name, in stage units: sizes of the 1080 × 1920 reference layout scaled
// by the display metrics, the font sizes, the stage-unit margins and gaps, and the lists'
// scrolling physics. Views take every size from here (the UI kit's through UiTheme, filled by
// PanelTheme); only the player's rectangles are its controller's layout (PlayerLayout), as the
// controller seeks by them.
QtObject {
    // Texts, in whole pixels of the 1080-wide layout's 45, 35 and 30. Multiplying before
    // dividing keeps exact products (45 × 360 / 1080 = 15) from landing just below an integer.
    readonly property int largeFontSize: Math.floor(45 * Display.StageWidth / 1080)
    readonly property int normalFontSize: Math.floor(35 * Display.StageWidth / 1080)
    readonly property int smallFontSize: Math.floor(30 * Display.StageWidth / 1080)

    // Headers of the home screen, the chart panel and the dialogs.
    readonly property real headerHeight: Math.round(144 * Display.PositionRatioY)
    readonly property real titleBarHeight: Math.round(196 * Display.PositionRatioY)
    readonly property real rowHeight: Math.round(650 * Display.PositionRatioX)
    // A tile's picture, and the item panel's.
    readonly property real tileWidth: Math.round(288 * Display.PositionRatioX)
    readonly property real pictureHeight: Math.round(512 * Display.PositionRatioX)
    readonly property real flagWidth: Math.round(144 * Display.PositionRatioX)
    readonly property real dialogWidth: Math.round(810 * Display.PositionRatioX)
    readonly property real itemPanelMaxHeight: Math.round(1440 * Display.PositionRatioY)
    // Dialogs' action buttons, the comment box, the chart panel's wait text.
    readonly property real buttonHeight: Math.round(128 * Display.PositionRatioY)
    readonly property real spinnerRowHeight: Math.round(120 * Display.PositionRatioY)
    readonly property real toastHeight: 72 * Display.PositionRatioX

    // Rows and title bars leave this at each side of the stage, the home page above and below.
    readonly property real stageMargin: 15
    readonly property real rowWidth: Display.StageWidth - 2 * stageMargin
    // Between tiles, slides and dialog rows, and around a dialog's content.
    readonly property real gap: 10
    // Around a tile's texts and its flag.
    readonly property real smallGap: 5
    // Between the chart panel's rows of tiles.
    readonly property real chartRowGap: 30
    // Pictures' rounded corners.
    readonly property real cornerRadius: 8
    // A flag stands this far out over its picture's right edge.
    readonly property real flagOverhang: 3
    // Between a button's icon and its label.
    readonly property real iconGap: 6
    // Above and below the show-all button's label, inside its skin.
    readonly property real pillPadding: 4
    // The item panel's download progress bar, rounded at its ends.
    readonly property real progressBarHeight: 8
    // The bar beside a text that scrolls within its box.
    readonly property real scrollBarWidth: 3

    // A finger's touch, 9 mm on the screen: the least a control's touch area measures.
    readonly property real touchSize: Display.TouchSize

    // A control's touch area around its drawing of this size, in its own coordinates: at least
    // touchSize both ways, centred, then moved by (dx, dy) to keep clear of an edge or a
    // neighbour.
    function touchArea(width: real, height: real, dx: real, dy: real): rect {
        const w = Math.max(width, touchSize);
        const h = Math.max(height, touchSize);
        return Qt.rect((width - w) / 2 + dx, (height - h) / 2 + dy, w, h);
    }

    // A flick keeps this fraction of its speed each millisecond: it glides v·τ, τ = −1/ln r.
    readonly property real decelerationRate: 0.994
    readonly property real maximumFlickVelocity: 2500
    // Qt's flick slows at a constant rate a and glides v²/2a. Equal glides at a middling flick,
    // half the fastest, give a = v/2τ; faster flicks glide up to twice as far as the rate
    // would carry them, slower ones proportionally less.
    readonly property real flickDeceleration: (maximumFlickVelocity / 2)
                                              / (2 * (-1 / Math.log(decelerationRate) / 1000))
}
