#include "platform/AndroidUtilities.h"

#include "platform/LaunchOptions.h"
#include "utils/Logging.h"

namespace {

// The desktop build emulates the phone given by the device-profile options.
class DesktopAndroidUtilities final : public AndroidUtilities {
public:
    bool isAndroid() const override { return true; }
    QSize nativeStageSize() const override { return LaunchOptions::current().screen; }
    int screenDpi() const override { return LaunchOptions::current().dpi; }
    bool screenSupported() const override { return true; }
    QSize screenSize() const override { return LaunchOptions::current().screen; }
    bool systemSupported() const override { return true; }
    void initSystem() override {}
    int apiLevel() const override { return LaunchOptions::current().androidApi; }
    int statusBarHeight() const override { return LaunchOptions::current().statusBar; }
    void setKeepAwake(bool keepAwake) override {
        if (keepAwake != m_keepAwake)
            qCInfo(lcStartup) << "system idle mode:" << (keepAwake ? "keep awake" : "normal");
        m_keepAwake = keepAwake;
    }
    bool keepAwake() const override { return m_keepAwake; }

private:
    bool m_keepAwake = false;
};

} // namespace

AndroidUtilities &AndroidUtilities::instance() {
    static DesktopAndroidUtilities utilities;
    return utilities;
}
