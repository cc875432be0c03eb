#pragma once

#include <QSize>
#include <QString>

#include <optional>

// The desktop build's command-line options. The desktop backends of the platform interfaces
// read the device profile and service options from here.
struct LaunchOptions {
    QString configFile;
    QString dataDir;
    std::optional<QString> pushToken;
    bool offline = false;
    bool nullAudio = false;
    QString playDir;
    // With playDir: load the item again whenever its files change.
    bool watch = false;
    // Check this item folder, print what to fix and exit, without a window.
    QString checkDir;
    // Set when the options ask for the usage: print it and exit, without a window.
    QString helpText;
    QSize screen{1080, 1920};
    int dpi = 480;
    int androidApi = 30;
    int statusBar = 0;

    // Parses the arguments (argv[0] included). On a malformed or unknown option, returns none
    // and a message naming it.
    static std::optional<LaunchOptions> parse(const QStringList &arguments, QString *error);

    // Whether the raw arguments ask for the package check or the usage, which must not open a
    // display: known before the application object is made.
    static bool runsWithoutDisplay(int argc, const char *const *argv);

    static const LaunchOptions &current();
    static void setCurrent(const LaunchOptions &options);
};
