#pragma once

#include <QObject>
#include <QString>

#include <memory>

class API;
class Analytics;
class Bazaar;
class CrashReporter;
class Database;
class Messaging;
class Utility;

// The analytics, crash-report and push-messaging clients, tied to the device's client key,
// and the rule that keeps the service informed of the device's push token.
class ServiceClients : public QObject {
    Q_OBJECT
public:
    // Creates the clients; the request channel, which logs to the analytics client, is made
    // after them and handed to connectClients().
    ServiceClients(Bazaar &bazaar, Database &database, const Utility &utility,
                   const QString &clientMarket, QObject *parent = nullptr);
    ~ServiceClients() override;

    // Ties the clients to the device's client key and saves the current push token through
    // `api`, which also sends the later ones.
    void connectClients(API &api);
    // Sends a push token to the service and stores it as "notifid", unless it is the one
    // last sent. Only once connected.
    void saveToken(const QString &token);

    Analytics &analytics() const { return *m_analytics; }
    CrashReporter &crashReporter() const { return *m_crashReporter; }
    Messaging &messaging() const { return *m_messaging; }

private:
    Bazaar &m_bazaar;
    Database &m_database;
    API *m_api = nullptr;
    const Utility &m_utility;
    const QString m_clientMarket;
    std::unique_ptr<Analytics> m_analytics;
    std::unique_ptr<CrashReporter> m_crashReporter;
    std::unique_ptr<Messaging> m_messaging;
};
