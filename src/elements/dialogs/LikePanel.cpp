#include "elements/dialogs/LikePanel.h"

#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Bazaar.h"
#include "platform/Analytics.h"

using namespace Qt::StringLiterals;

namespace {

// An item question clears the after-playback offer for the rest of the run, answered or not.
QString questionFor(const QString &type) {
    if (type.isEmpty())
        return LikePanel::tr("پلورین شما رو خیلی دوست داره، شما هم پلورین رو دوست دارین؟");
    if (type == "song"_L1)
        return LikePanel::tr("این ترانه زیبا رو دوست داشتین؟");
    if (type == "story"_L1)
        return LikePanel::tr("این قصه قشنگ رو دوست داشتین؟");
    if (type == "lullaby"_L1)
        return LikePanel::tr("این لالایی ناز رو دوست داشتین؟");
    if (type == "game"_L1)
        return LikePanel::tr("این بازی قشنگ رو دوست داشتین؟");
    return LikePanel::tr("این برنامه قشنگ رو دوست داشتین؟");
}

} // namespace

LikePanel::LikePanel(const QString &itemid, const QString &type, AppSettings &settings, API &api,
                     Bazaar &bazaar, Analytics &analytics, const QString &clientMarket,
                     QObject *parent)
    : Panel(parent)
    , m_settings(settings)
    , m_api(api)
    , m_bazaar(bazaar)
    , m_analytics(analytics)
    , m_clientMarket(clientMarket)
    , m_itemid(itemid)
    , m_type(type)
    , m_question(questionFor(type)) {
    if (!type.isEmpty())
        m_settings.setOfferRate(false);
}

QUrl LikePanel::view() {
    return QUrl(u"qrc:/Pelorin/dialogs/LikePanel.qml"_s);
}

QString LikePanel::analyticsGroup(const QString &type, const QString &clientMarket) {
    QString group = u"rate"_s;
    if (!type.isEmpty())
        group += u'_' + type;
    return group + u'_' + clientMarket;
}

void LikePanel::recordAnswer() {
    m_analytics.logEvent(u"join_group"_s,
                         {{u"group_id"_s, analyticsGroup(m_type, m_clientMarket)}});
    m_settings.setRated();
}

void LikePanel::yesClicked() {
    recordAnswer();
    // The opener disposes the panel later, so the members are still there after "close".
    Bazaar &bazaar = m_bazaar;
    Q_EMIT close();
    bazaar.rateApp();
}

void LikePanel::noClicked() {
    if (m_commentView)
        return;
    recordAnswer();
    m_commentView = true;
    Q_EMIT commentViewChanged();
}

void LikePanel::submitClicked(const QString &text) {
    if (!m_commentView)
        return;
    // What the service receives for an empty comment, the same in every language: never shown.
    m_api.comment(m_itemid, text.isEmpty() ? u"نظری وارد نشده است"_s : text);
    Q_EMIT yesDoit();
}
