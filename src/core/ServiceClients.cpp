#include "core/ServiceClients.h"

#include "core/API.h"
#include "core/Bazaar.h"
#include "core/Database.h"
#include "core/SettingKeys.h"
#include "platform/Analytics.h"
#include "platform/CrashReporter.h"
#include "platform/Messaging.h"
#include "utils/Base64Encoder.h"
#include "utils/Logging.h"
#include "utils/Utility.h"

#include <utility>

ServiceClients::ServiceClients(Bazaar &bazaar, Database &database, const Utility &utility,
                               const QString &clientMarket, QObject *parent)
    : QObject(parent)
    , m_bazaar(bazaar)
    , m_database(database)
    , m_utility(utility)
    , m_clientMarket(clientMarket)
    , m_analytics(Analytics::create())
    , m_crashReporter(
          CrashReporter::create(m_utility.getVersionLabel(), m_utility.getClientOsVersion()))
    , m_messaging(Messaging::create(QStringLiteral("pelorin"), tr("پلورین"))) {}

ServiceClients::~ServiceClients() = default;

void ServiceClients::connectClients(API &api) {
    m_api = &api;
    connect(m_api, &API::tokenUnauthorized, this, &ServiceClients::onTokenUnauthorized);
    connect(m_api, &API::loginSuccess, this, &ServiceClients::onLoggedIn);
    connect(m_api, &API::forceUpdate, this, &ServiceClients::onLoggedIn);
    // The first client key request also opens the database, where the key may be kept.
    Base64Encoder encoder;
    encoder.encode(m_bazaar.getUDID());
    const QString userId = encoder.toString();

    m_crashReporter->setUserIdentifier(userId);
    m_analytics->setUserId(userId);
    m_analytics->setUserProperty(QStringLiteral("client_market"), m_clientMarket);

    connect(m_messaging.get(), &Messaging::tokenRefreshed, this, &ServiceClients::saveToken);
    // Nothing is shown for a message that arrives while the application runs.
    connect(m_messaging.get(), &Messaging::messageReceived, this,
            [] { qCDebug(lcServices) << "push message ignored while running"; });
    if (const auto token = m_messaging->token())
        saveToken(*token);
}

void ServiceClients::saveToken(const QString &token) {
    if (token.isEmpty())
        return;
    if (m_database.settingValue(QLatin1String(SettingKey::NotifId)) == token)
        return;
    sendToken(token);
    // Stored before the service answers: a token that failed to arrive is not sent again
    // until it changes.
    if (!m_database.addSetting(QLatin1String(SettingKey::NotifId), token))
        qCWarning(lcServices) << "cannot store the push token";
}

void ServiceClients::sendToken(const QString &token) {
    m_tokenAfterLogin.clear();
    m_loginsAtTokenSent = m_logins;
    m_api->setToken(token);
}

void ServiceClients::onTokenUnauthorized(const QString &token) {
    // A newer token has gone out since.
    if (m_database.settingValue(QLatin1String(SettingKey::NotifId)) != token)
        return;
    if (m_logins > m_loginsAtTokenSent) {
        // The answer was overtaken by a login: the service knows the device now.
        qCInfo(lcServices) << "push token refused before the login; sending it again";
        sendToken(token);
        return;
    }
    qCInfo(lcServices) << "push token refused before the login; it goes again after it";
    m_tokenAfterLogin = token;
}

void ServiceClients::onLoggedIn() {
    ++m_logins;
    if (const QString token = std::exchange(m_tokenAfterLogin, QString()); !token.isEmpty())
        sendToken(token);
}
