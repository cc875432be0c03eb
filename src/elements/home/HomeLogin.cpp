/*
 * Decides when the home page is built by letting the login's outcome race a patience timer.
 * start() builds at once when offline, else requests the login. If the timer wins, m_late makes
 * the next outcome go out as lateOutcome() instead of build().
 */
#include "elements/home/HomeLogin.h"

#include "core/API.h"
#include "core/Database.h"
#include "core/SettingKeys.h"
#include "engine/time/Timer.h"
#include "platform/NetworkInformation.h"
#include "utils/Logging.h"

HomeLogin::HomeLogin(API &api, Database &db, NetworkInformation &network, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_db(db)
    , m_network(network)
    , m_patience(new Timer(PatienceMs, true, this)) {
    connect(m_patience, &Timer::timeout, this, &HomeLogin::onPatienceEnded);
    connect(&m_api, &API::loginSuccess, this, [this] { onOutcome(false); });
    connect(&m_api, &API::loginFailure, this, [this] { onOutcome(true); });
    // A demanded update counts as an outcome that did not fail.
    connect(&m_api, &API::forceUpdate, this, [this] { onOutcome(false); });
}

void HomeLogin::start() {
    if (m_network.isSupported() && !m_network.isConnected()) {
        Q_EMIT build();
        return;
    }
    m_api.login();
    // Without a stored page there is nothing to show early, so the timer stays off and only an
    // outcome leads to build().
    if (m_db.settingValue(QLatin1String(SettingKey::HomePage)))
        m_patience->start();
}

void HomeLogin::onPatienceEnded() {
    qCInfo(lcUi) << "no login outcome after" << PatienceMs << "ms: the stored home page";
    Q_EMIT build();
    m_late = true;
}

void HomeLogin::onOutcome(bool failed) {
    // An outcome after 1200 ms stops the timer, which would otherwise build the page a second time
    // at 3000 ms.
    m_patience->stop();
    if (!m_late) {
        Q_EMIT build();
        return;
    }
    // Cleared before the signal, so listeners find late() false and a later outcome, such as a
    // retry's, builds again.
    m_late = false;
    Q_EMIT lateOutcome(failed);
}
