import QtQuick
import Pelorin
import Pelorin.Engine

// Gives the UI kit Pelorin's look once the display metrics are fixed: the texture set of the
// scale factor in the atlas "asset", the screens' toast (normal font size, light text on the
// 9-slice "bgskinp"), the buttons' label size and icon gap, and the hints' callouts (no skin of
// their own: the hint's dialog frame is the box, and the arrow continues its purple panel).
QtObject {
    Component.onCompleted: {
        UiTheme.scaleFactor = Display.ScaleFactor;
        UiTheme.atlas = "asset";
        UiTheme.toastFontSize = DesignMetrics.normalFontSize;
        UiTheme.toastTextColor = Display.insideColor;
        UiTheme.toastSkin = "bgskinp";
        UiTheme.toastSkinCentre = Qt.rect(16, 4, 8, 2);
        UiTheme.toastHeight = DesignMetrics.toastHeight;
        UiTheme.toastPadding = DesignMetrics.gap;
        UiTheme.buttonFontSize = DesignMetrics.largeFontSize;
        UiTheme.buttonSpacing = DesignMetrics.iconGap;
        UiTheme.calloutSkin = "";
        UiTheme.calloutArrowColor = Display.mainColor;
        UiTheme.calloutOverlayColor = "#80000000";
    }
}
