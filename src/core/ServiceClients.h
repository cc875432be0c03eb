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
// and the rule that keeps the service informed of the device's push token. On a first start
// the token goes out before the login, and the service refuses it from a device it has not
// seen log in: such a token is sent again, silently, once a login has been answered.
class ServiceClients : public QObject {
    Q_OBJECT
public:
    // Creates the clients; the request channel, which logs to the analytics client, is made
    // after them and handed to connectClients().
    ServiceClients(Bazaar &bazaar, Database &database, const Utility &utility,
                   const QString &clientMarket, QObject *parent = nullptr);
    ~ServiceClients() override;

    // Ties the clients to the device's client key and saves the current push token through
    // `api`, which also sends the later ones; from then on a refused token goes again after
    // the next login `api` announces.
    void connectClients(API &api);
    // Sends a push token to the service and stores it as "notifid", unless it is the one
    // last sent. Only once connected.
    void saveToken(const QString &token);

    Analytics &analytics() const { return *m_analytics; }
    CrashReporter &crashReporter() const { return *m_crashReporter; }
    Messaging &messaging() const { return *m_messaging; }

private:
    void sendToken(const QString &token);
    void onTokenUnauthorized(const QString &token);
    void onLoggedIn();

    Bazaar &m_bazaar;
    Database &m_database;
    API *m_api = nullptr;
    const Utility &m_utility;
    const QString m_clientMarket;
    std::unique_ptr<Analytics> m_analytics;
    std::unique_ptr<CrashReporter> m_crashReporter;
    std::unique_ptr<Messaging> m_messaging;
    // Logins the service has answered in this run, and how many there were when the token
    // last went out: a token refused before the service knew the device goes again once it
    // does, and only then.
    int m_logins = 0;
    int m_loginsAtTokenSent = 0;
    QString m_tokenAfterLogin;
};
