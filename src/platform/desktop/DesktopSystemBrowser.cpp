#include "platform/SystemBrowser.h"

#include "utils/Logging.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

std::function<void(const QString &)> &opener() {
    static std::function<void(const QString &)> function;
    return function;
}

} // namespace

void SystemBrowser::open(const QString &address) {
    qCInfo(lcStore) << "opening" << address;
    if (opener())
        opener()(address);
    else if (!QDesktopServices::openUrl(QUrl(address)))
        qCWarning(lcStore) << "no browser could open" << address;
}

void SystemBrowser::setOpener(std::function<void(const QString &)> function) {
    opener() = std::move(function);
}
