/*
 * Shows the connection notice and runs its retry. A tap passes through retryClicked() to a new
 * login, while m_retry drives the status text and changes through setRetry(), which signals the
 * view.
 */
#include "elements/dialogs/NoInternetPanel.h"

#include "core/API.h"
#include "core/Database.h"
#include "core/SettingKeys.h"

using namespace Qt::StringLiterals;

NoInternetPanel::NoInternetPanel(bool canClose, Database &db, API &api, QObject *parent)
    : Panel(parent)
    , m_canClose(canClose)
    , m_db(db)
    , m_api(api) {}

QUrl NoInternetPanel::view() {
    return QUrl(u"qrc:/Pelorin/dialogs/NoInternetPanel.qml"_s);
}

QString NoInternetPanel::retryStatus() const {
    switch (m_retry) {
    case Retry::Offered:
        break;
    case Retry::Trying:
        return tr("در حال بررسی اتصال...");
    case Retry::Failed:
        return tr("هنوز وصل نشد؛ دوباره امتحان کنین.");
    }
    return {};
}

void NoInternetPanel::retryClicked() {
    // A tap during a running retry, or one after a home page was stored, starts no login.
    if (m_retry == Retry::Trying || m_db.settingValue(QLatin1String(SettingKey::HomePage)))
        return;
    // Set before login(), so a showRetryFailed() made during that call is not overwritten by
    // Trying.
    setRetry(Retry::Trying);
    Q_EMIT retrying();
    m_api.login();
}

void NoInternetPanel::showRetryFailed() {
    setRetry(Retry::Failed);
}

void NoInternetPanel::setRetry(Retry retry) {
    if (m_retry == retry)
        return;
    m_retry = retry;
    Q_EMIT retryChanged();
}
