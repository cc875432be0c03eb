#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

// The analytics client. Logging is fire-and-forget: nothing is returned or retried.
class Analytics {
public:
    virtual ~Analytics() = default;

    // The platform's client, ready to log (the analytics part of the services' shared
    // initialisation).
    static std::unique_ptr<Analytics> create();

    virtual void setUserId(const QString &id) = 0;
    virtual void setUserProperty(const QString &name, const QString &value) = 0;
    virtual void logEvent(const QString &name, const QVariantMap &parameters = {}) = 0;
};
