/*
 * Creates the home screen's dialogs from shared services and puts them on the pop-up stack. Each
 * opener goes through open(), which ties the dialog's close() signal to its removal here. Answers
 * other than close() are connected by the opener before that. The chart panel also hides the home
 * screen and gets its content from a reply or from storage.
 */
#include "elements/home/HomeDialogs.h"

#include "core/API.h"
#include "core/PackageManager.h"
#include "elements/dialogs/ChartPanel.h"
#include "elements/dialogs/ExitPanel.h"
#include "elements/dialogs/InstagramPanel.h"
#include "elements/dialogs/LikePanel.h"
#include "elements/dialogs/NoInternetPanel.h"
#include "elements/dialogs/SettingsPanel.h"
#include "engine/ui/PopUpManager.h"
#include "engine/ui/Toast.h"
#include "platform/NetworkInformation.h"

HomeDialogs::HomeDialogs(const Services &services, QObject *parent)
    : QObject(parent)
    , m_db(services.db)
    , m_api(services.api)
    , m_bazaar(services.bazaar)
    , m_installer(services.installer)
    , m_network(services.network)
    , m_popUps(services.popUps)
    , m_settings(services.settings)
    , m_analytics(services.analytics)
    , m_config(services.config)
    , m_assets(services.assets)
    , m_scaleFactor(services.scaleFactor)
    , m_versionLabel(services.versionLabel) {
    // The reply fills a panel only if a chart panel is topmost when it arrives; after a close, or
    // under another dialog, it fills nothing here.
    connect(&m_api, &API::chartSuccess, this, [this] {
        if (auto *chartPanel = qobject_cast<ChartPanel *>(m_popUps.topmost()))
            chartPanel->fillChart();
    });
}

bool HomeDialogs::online() const {
    // Where the platform cannot report its network state, the answer is online, so requests are
    // still tried.
    return !m_network.isSupported() || m_network.isConnected();
}

void HomeDialogs::open(Panel *dialog, const QUrl &view) {
    connect(dialog, &Panel::close, this, [this, dialog] { close(dialog); });
    m_popUps.addPopUp(dialog, view);
}

void HomeDialogs::close(QObject *dialog) {
    // Sent while the dialog still exists; after the removal its pointer must not be used.
    Q_EMIT homeVisible(true);
    m_popUps.removePopUp(dialog, true);
}

void HomeDialogs::openSettings() {
    open(new SettingsPanel(m_settings, m_versionLabel, this), SettingsPanel::view());
}

void HomeDialogs::openLike(const QString &itemid, const QString &type) {
    auto *panel = new LikePanel(itemid, type, m_settings, m_api, m_bazaar, m_analytics,
                                m_config.ClientMarket, this);
    connect(panel, &LikePanel::yesDoit, this, [this, panel] { showThanks(panel); });
    open(panel, LikePanel::view());
}

void HomeDialogs::showThanks(QObject *likePanel) {
    // The like dialog is removed before the toast is put on the same pop-up stack.
    close(likePanel);
    (new Toast(tr("از ثبت نظر شما سپاسگزاریم")))->show(m_popUps, false);
}

void HomeDialogs::openInstagram() {
    open(new InstagramPanel(m_settings, m_config.Instagram, m_analytics, m_assets, this),
         InstagramPanel::view());
}

NoInternetPanel *HomeDialogs::openNoInternet(bool canClose) {
    auto *panel = new NoInternetPanel(canClose, m_db, m_api, this);
    open(panel, NoInternetPanel::view());
    // Returned so that the caller can mark a failed retry or listen for one; the pointer is good
    // only until the dialog is closed.
    return panel;
}

void HomeDialogs::openExit() {
    open(new ExitPanel(this), ExitPanel::view());
}

void HomeDialogs::openChart(const QString &chartid) {
    // Undone by close(), which shows the home screen again.
    Q_EMIT homeVisible(false);
    auto *panel = new ChartPanel(chartid, m_db, m_analytics, m_config, m_scaleFactor, this);
    connect(panel, &ChartPanel::triggered, this, &HomeDialogs::itemChosen);
    // The panel is the receiver, so the connection ends with it and reopened charts leave no old
    // ones behind.
    connect(&m_installer, &PackageManager::complete, panel, &ChartPanel::itemReady);
    open(panel, ChartPanel::view());
    // Must follow open(): the reply's handler looks for the panel at the top of the stack.
    if (online())
        m_api.getChart(chartid);
    else
        panel->fillChart();
}
