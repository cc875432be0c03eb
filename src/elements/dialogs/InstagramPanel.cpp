/*
 * Picks one invitation sentence when the panel is made and, on the button, records the click, ends
 * the offer and opens the page. Whether the icon is animated is read from the settings at
 * construction, so ending the offer does not change the open panel.
 */
#include "elements/dialogs/InstagramPanel.h"

#include "core/AppSettings.h"
#include "elements/home/AtlasFrames.h"
#include "platform/Analytics.h"
#include "platform/SystemBrowser.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

InstagramPanel::InstagramPanel(AppSettings &settings, const QString &instagram,
                               Analytics &analytics, const AssetManager &assets, QObject *parent)
    : Panel(parent)
    , m_settings(settings)
    , m_instagram(instagram)
    , m_analytics(analytics)
    , m_assets(assets)
    , m_animated(settings.offerInstagram()) {
    const QStringList all = messages();
    const double r = QRandomGenerator::global()->generateDouble();
    // The draw is at least 0 and below 1, so 0.73 with five sentences gives 3.65, cut to index 3;
    // the minimum keeps the index inside the list.
    m_message = all.at(qMin(qsizetype(r * all.size()), all.size() - 1));
}

QUrl InstagramPanel::view() {
    return QUrl(u"qrc:/Pelorin/dialogs/InstagramPanel.qml"_s);
}

QStringList InstagramPanel::messages() {
    return {
        tr("صفحه اینستاگرام پلورین رو دنبال کنید تا زودتر از بقیه ترانه\u200cها و قصه\u200cهای "
           "جدید رو ببینین!"),
        tr("صفحه اینستاگرام پلورین کلی نکته مشاوره در مورد کودک دلبندتون داره!"),
        tr("از طریق صفحه اینستاگرام پلورین مستقیم و سریع با تیم پشتیبانی ارتباط برقرار کنید!"),
        tr("به صفحه اینستاگرام پلورین برید و با بقیه پلورینی\u200cها ارتباط برقرار کنید!"),
        tr("به صفحه اینستاگرام پلورین برید و عکس کوچولوتون رو به همه پلورینی\u200cها نشون بدین!"),
    };
}

QList<QUrl> InstagramPanel::iconFrames() const {
    return AtlasFrames::sources(m_assets, u"instagram"_s);
}

void InstagramPanel::goClicked() {
    m_analytics.logEvent(u"join_group"_s, {{u"group_id"_s, u"instagram_viewer"_s}});
    m_settings.setOfferInstagram(false);
    Q_EMIT close();
    // m_instagram is read after close() was emitted, so a directly connected slot must not delete
    // the panel.
    SystemBrowser::open(m_instagram);
}
