#pragma once

#include <QString>

#include <functional>

// Opens an address in the system browser (store pages on desktop, the Instagram page).
class SystemBrowser {
public:
    static void open(const QString &address);
    // Where addresses go instead of the desktop's browser; tests and the player preview
    // capture them. An empty opener restores the desktop's.
    static void setOpener(std::function<void(const QString &)> opener);
};
