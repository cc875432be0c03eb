#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// The push-messaging client. Its events arrive on the application's event thread.
class Messaging : public QObject {
    Q_OBJECT
public:
    // The notification channel must be known before the client exists, so it is given here.
    static std::unique_ptr<Messaging> create(const QString &channelId, const QString &channelName);

    // The device's current push token, if the client has one yet.
    virtual std::optional<QString> token() const = 0;

Q_SIGNALS:
    void tokenRefreshed(const QString &token);
    void messageReceived(const QVariantMap &message);

protected:
    using QObject::QObject;
};
