#pragma once

#include <QSize>

// The Android utilities extension (screen and system parts) and the runtime's screen facts.
class AndroidUtilities {
public:
    virtual ~AndroidUtilities() = default;
    static AndroidUtilities &instance();

    virtual bool isAndroid() const = 0;
    virtual QSize nativeStageSize() const = 0;
    virtual int screenDpi() const = 0;

    virtual bool screenSupported() const = 0;
    virtual QSize screenSize() const = 0;

    virtual bool systemSupported() const = 0;
    virtual void initSystem() = 0;
    virtual int apiLevel() const = 0;
    virtual int statusBarHeight() const = 0;

    // The system idle mode: keep the screen awake, or let it sleep.
    virtual void setKeepAwake(bool keepAwake) = 0;
    virtual bool keepAwake() const = 0;
};
