pragma Singleton
import QtQuick
import Pelorin

// The home page's sizes by name, in stage units: sizes of the 1080 × 1920 reference layout
// scaled by the display metrics, and the lists' scrolling physics.
QtObject {
    readonly property real headerHeight: Math.round(144 * Cache.PositionRatioY)
    readonly property real titleBarHeight: Math.round(196 * Cache.PositionRatioY)
    // Rows and title bars leave 15 at each side of the stage.
    readonly property real rowWidth: Cache.StageWidth - 30
    readonly property real rowHeight: Math.round(650 * Cache.PositionRatioX)
    readonly property real tileWidth: Math.round(288 * Cache.PositionRatioX)
    readonly property real pictureHeight: Math.round(512 * Cache.PositionRatioX)
    readonly property real flagWidth: Math.round(144 * Cache.PositionRatioX)

    // A flick keeps this fraction of its speed each millisecond: it glides v·τ, τ = −1/ln r.
    readonly property real decelerationRate: 0.994
    readonly property real maximumFlickVelocity: 2500
    // Qt's flick slows at a constant rate a and glides v²/2a. Equal glides at a middling flick,
    // half the fastest, give a = v/2τ; faster flicks glide up to twice as far as the rate
    // would carry them, slower ones proportionally less.
    readonly property real flickDeceleration: {
        const glideSeconds = -1 / Math.log(decelerationRate) / 1000;
        return (maximumFlickVelocity / 2) / (2 * glideSeconds);
    }
}
