#pragma once

#include <QObject>

// The network-information extension: whether a connection is up.
class NetworkInformation : public QObject {
    Q_OBJECT
public:
    static NetworkInformation &instance();

    // False when the system cannot tell; isConnected() then assumes a connection.
    virtual bool isSupported() const = 0;
    // False only when the device is known to have no connection.
    virtual bool isConnected() const = 0;

Q_SIGNALS:
    void connectedChanged(bool connected);

protected:
    using QObject::QObject;
};
