#include "elements/panels/NoInternetPanel.h"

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
    return QUrl(u"qrc:/Pelorin/panels/NoInternetPanel.qml"_s);
}

void NoInternetPanel::retryClicked() {
    if (m_db.settingValue(QLatin1String(SettingKey::HomePage)))
        return;
    API &api = m_api;
    Q_EMIT close();
    api.login();
}
