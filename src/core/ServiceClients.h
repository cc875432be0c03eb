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
    ServiceClients(Bazaar &bazaar, Database &database, API &api, const Utility &utility,
                   QObject *parent = nullptr);
    ~ServiceClients() override;

    // Creates the clients, holds them in Cache and saves the current push token.
    void connectClients();
    // Sends a push token to the service and stores it as "notifid", unless it is the one
    // last sent.
    void saveToken(const QString &token);

private:
    void sendToken(const QString &token);
    void onTokenUnauthorized(const QString &token);
    void onLoggedIn();

    Bazaar &m_bazaar;
    Database &m_database;
    API &m_api;
    const Utility &m_utility;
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
