#pragma once

#include <QObject>

class API;
class Database;
class NetworkInformation;
class Timer;

// When the home page is built: at once from storage when offline, else on each outcome of the
// login that start() requests. A stored home page waits for the outcome PatienceMs at most (a
// stalled network would otherwise keep it hidden until the request times out); the outcome
// that arrives after that is announced as late, for the page is in use by then.
class HomeLogin : public QObject {
    Q_OBJECT

public:
    // About what a parent waits for a screen that shows nothing, far below the request's own
    // time limit.
    static constexpr int PatienceMs = 3000;

    HomeLogin(API &api, Database &db, NetworkInformation &network, QObject *parent = nullptr);

    void start();
    // The home page was built from storage and the login still runs.
    bool late() const { return m_late; }

Q_SIGNALS:
    // Build the home page from what is stored now.
    void build();
    // The outcome of a login whose home page was built without it.
    void lateOutcome(bool failed);

private:
    void onOutcome(bool failed);
    void onPatienceEnded();

    API &m_api;
    Database &m_db;
    NetworkInformation &m_network;
    Timer *m_patience;
    bool m_late = false;
};
