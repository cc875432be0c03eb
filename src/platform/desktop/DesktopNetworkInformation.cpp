#include "platform/NetworkInformation.h"

#include "platform/LaunchOptions.h"
#include "utils/Logging.h"

#include <QNetworkInformation>

namespace {

// Qt's network information with the system's default backend. Only a known "disconnected"
// counts as no connection: without a backend, or when the backend cannot tell, the
// application tries the network. --offline forces "no connection".
class DesktopNetworkInformation final : public NetworkInformation {
public:
    DesktopNetworkInformation() {
        if (LaunchOptions::current().offline) {
            m_forcedOffline = true;
            return;
        }
        if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance()) {
            qCInfo(lcServices) << "no network-information backend; assuming a connection";
            return;
        }
        m_backend = QNetworkInformation::instance();
        connect(m_backend, &QNetworkInformation::reachabilityChanged, this,
                [this] { Q_EMIT connectedChanged(isConnected()); });
    }

    bool isSupported() const override {
        return m_forcedOffline || (m_backend && m_backend->reachability() !=
                                                    QNetworkInformation::Reachability::Unknown);
    }

    bool isConnected() const override {
        if (m_forcedOffline)
            return false;
        return !m_backend ||
               m_backend->reachability() != QNetworkInformation::Reachability::Disconnected;
    }

private:
    bool m_forcedOffline = false;
    QNetworkInformation *m_backend = nullptr;
};

} // namespace

NetworkInformation &NetworkInformation::instance() {
    // Kept to the end of the process, past the application object that Qt's backend lives on.
    static auto *information = new DesktopNetworkInformation;
    return *information;
}
