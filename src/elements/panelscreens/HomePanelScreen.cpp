#include "elements/panelscreens/HomePanelScreen.h"

#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Bazaar.h"
#include "core/Database.h"
#include "core/PackageManager.h"
#include "core/SettingKeys.h"
#include "elements/home/ApplicationExit.h"
#include "elements/home/HomePage.h"
#include "elements/panels/ChartPanel.h"
#include "elements/panels/ExitPanel.h"
#include "elements/panels/InstagramPanel.h"
#include "elements/panels/ItemPanel.h"
#include "elements/panels/LikePanel.h"
#include "elements/panels/NoInternetPanel.h"
#include "elements/panels/SettingsPanel.h"
#include "elements/panels/UpdatePanel.h"
#include "elements/panelscreens/ItemFlow.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/PopUpManager.h"
#include "engine/ui/Toast.h"
#include "platform/NetworkInformation.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<int> intValue(const std::optional<QString> &value) {
    if (!value)
        return std::nullopt;
    bool ok = false;
    const int number = value->trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

HomePanelScreen::HomePanelScreen(const Services &services, QObject *parent)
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
    , m_scaleFactor(services.metrics.scaleFactor)
    , m_runningVersion(services.runningVersion)
    , m_versionLabel(services.versionLabel)
    // The page is made first, so that it hears of a finished installation before the flow
    // plays the item: the screen below the player already shows the item ready.
    , m_page(new HomePage(services.db, services.installer, services.tutor, services.settings,
                          services.config, services.assets, m_scaleFactor, this))
    , m_flow(new ItemFlow({services.db, services.api, services.downloads, services.installer,
                           services.popUps, services.tutor, services.settings, services.analytics,
                           services.config, m_scaleFactor},
                          this)) {
    BackKey::instance()->install([this] { onBackKey(); });

    connect(m_page, &HomePage::itemRequested, this, &HomePanelScreen::itemChosen);
    connect(m_page, &HomePage::chartPanelRequested, this, &HomePanelScreen::openChartPanel);
    connect(m_page, &HomePage::settingsRequested, this, &HomePanelScreen::settingsClicked);
    connect(m_page, &HomePage::likeRequested, this, &HomePanelScreen::likeClicked);
    connect(m_page, &HomePage::instagramRequested, this, &HomePanelScreen::instagramClicked);
    connect(m_flow, &ItemFlow::playerOpened, this, &HomePanelScreen::onPlayerOpened);
    connect(m_flow, &ItemFlow::playerClosed, this, &HomePanelScreen::onPlayerClosed);
    connect(m_flow, &ItemFlow::failed, this, [this] { openNoInternet(true); });

    connect(&m_api, &API::noInternet, this, [this] { openNoInternet(true); });
    connect(&m_api, qOverload<const QString &>(&API::itemInfoSuccess), m_flow,
            &ItemFlow::refreshInfo);
    connect(&m_api, qOverload<>(&API::loginSuccess), this, &HomePanelScreen::buildHomePage);
    connect(&m_api, &API::loginFailure, this, &HomePanelScreen::buildHomePage);
    connect(&m_api, &API::forceUpdate, this, &HomePanelScreen::buildHomePage);
    connect(&m_api, qOverload<>(&API::chartSuccess), this, [this] {
        if (auto *chartPanel = qobject_cast<ChartPanel *>(m_popUps.topmost()))
            chartPanel->fillChart();
    });

    if (online())
        m_api.login();
    else
        buildHomePage();
}

HomePanelScreen::~HomePanelScreen() {
    BackKey::instance()->uninstall();
}

void HomePanelScreen::setPlayerFactory(PlayerFactory factory) {
    m_flow->setPlayerFactory(std::move(factory));
}

ItemPlayer *HomePanelScreen::getPlayer() const {
    return m_flow->player();
}

ItemPanel *HomePanelScreen::itemPanel() const {
    return m_flow->itemPanel();
}

void HomePanelScreen::stopSlider() {
    m_page->stopSlider();
}

void HomePanelScreen::startSlider() {
    m_page->startSlider();
}

bool HomePanelScreen::online() const {
    return !m_network.isSupported() || m_network.isConnected();
}

void HomePanelScreen::setVisible(bool visible) {
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged();
}

// Home page ---------------------------------------------------------------------------------

void HomePanelScreen::closeAllPopUps() {
    m_flow->reset();
    m_popUps.removeAllPopUps();
    setVisible(true);
}

void HomePanelScreen::buildHomePage() {
    m_page->clear();
    closeAllPopUps();

    if (offerUpdate())
        return;
    if (!m_db.settingValue(QLatin1String(SettingKey::HomePage))) {
        openNoInternet(false);
        return;
    }
    m_page->build();
}

bool HomePanelScreen::offerUpdate() {
    const auto version = intValue(m_db.settingValue(QLatin1String(SettingKey::Version)));
    if (!version || *version <= m_runningVersion)
        return false;
    if (m_db.settingValue(QLatin1String(SettingKey::ForceUpdate)) == u"true"_s) {
        openUpdatePanel(true);
        return true;
    }
    const auto ignored = intValue(m_db.settingValue(QLatin1String(SettingKey::IgnoreVersion)));
    if (!ignored || *ignored < *version) {
        openUpdatePanel(false);
        return true;
    }
    return false;
}

// Dialogs -----------------------------------------------------------------------------------

void HomePanelScreen::openDialog(Panel *dialog, const QUrl &view) {
    connect(dialog, &Panel::close, this, [this, dialog] { closeDialog(dialog); });
    m_popUps.addPopUp(dialog, view);
}

void HomePanelScreen::closeDialog(QObject *dialog) {
    setVisible(true);
    m_popUps.removePopUp(dialog, true);
}

void HomePanelScreen::settingsClicked() {
    openDialog(new SettingsPanel(m_settings, m_versionLabel, this), SettingsPanel::view());
}

void HomePanelScreen::likeClicked() {
    openLikePanel({}, {});
}

void HomePanelScreen::openLikePanel(const QString &itemid, const QString &type) {
    auto *panel = new LikePanel(itemid, type, m_settings, m_api, m_bazaar, m_analytics,
                                m_config.ClientMarket, this);
    connect(panel, &LikePanel::yesDoit, this, [this, panel] { showThanks(panel); });
    openDialog(panel, LikePanel::view());
}

void HomePanelScreen::showThanks(QObject *likePanel) {
    closeDialog(likePanel);
    (new Toast(tr("از ثبت نظر شما سپاسگزاریم")))->show(m_popUps, false);
}

void HomePanelScreen::instagramClicked() {
    openDialog(new InstagramPanel(m_settings, m_config.Instagram, m_analytics, m_assets, this),
               InstagramPanel::view());
}

void HomePanelScreen::openNoInternet(bool canClose) {
    openDialog(new NoInternetPanel(canClose, m_db, m_api, this), NoInternetPanel::view());
}

void HomePanelScreen::openUpdatePanel(bool forceUpdate) {
    auto *panel = new UpdatePanel(forceUpdate, this);
    connect(panel, &UpdatePanel::yesUpdate, this, [this] {
        m_bazaar.showBazaarPage();
        ApplicationExit::instance().exit();
    });
    connect(panel, &UpdatePanel::noUpdate, this, [this, panel] { declineUpdate(panel); });
    m_popUps.addPopUp(panel, UpdatePanel::view());
}

void HomePanelScreen::declineUpdate(QObject *updatePanel) {
    if (const auto version = m_db.settingValue(QLatin1String(SettingKey::Version)))
        m_db.addSetting(QLatin1String(SettingKey::IgnoreVersion), *version);
    m_popUps.removePopUp(updatePanel, true);
    m_page->build();
}

void HomePanelScreen::openExitPanel() {
    openDialog(new ExitPanel(this), ExitPanel::view());
}

void HomePanelScreen::openChartPanel(const QString &chartid) {
    setVisible(false);
    auto *panel = new ChartPanel(chartid, m_db, m_analytics, m_config, m_scaleFactor, this);
    connect(panel, &Panel::close, this, [this, panel] { closeDialog(panel); });
    connect(panel, &ChartPanel::triggered, this, &HomePanelScreen::itemChosen);
    connect(&m_installer, &PackageManager::complete, panel, &ChartPanel::itemReady);
    m_popUps.addPopUp(panel, ChartPanel::view());
    if (online())
        m_api.getChart(chartid);
    else
        panel->fillChart();
}

// Back key ----------------------------------------------------------------------------------

void HomePanelScreen::onBackKey() {
    QObject *top = m_popUps.topmost();
    if (!top) {
        openExitPanel();
        return;
    }
    if (ItemPlayer *player = m_flow->player(); player && top == player->controller()) {
        player->backAction();
        return;
    }
    if (top == m_flow->itemPanel()) {
        m_flow->closeItemPanel();
        return;
    }
    if (auto *notice = qobject_cast<NoInternetPanel *>(top); notice && !notice->closable()) {
        ApplicationExit::instance().exit();
        return;
    }
    if (auto *chartPanel = qobject_cast<ChartPanel *>(top)) {
        chartPanel->onBackButton();
        return;
    }
    // Back over the update dialog answers it, so that the home screen is never left empty:
    // the optional form declines (and the lists are built), the forced form leaves.
    if (auto *update = qobject_cast<UpdatePanel *>(top)) {
        if (update->forceUpdate())
            ApplicationExit::instance().exit();
        else
            declineUpdate(update);
        return;
    }
    BackKey::instance()->actOnTopmost(m_popUps);
}

// Item flow ---------------------------------------------------------------------------------

void HomePanelScreen::itemChosen(const QString &itemid) {
    m_flow->choose(itemid);
}

void HomePanelScreen::onPlayerOpened(bool overHomeScreen) {
    m_page->stopSlider();
    if (overHomeScreen)
        setVisible(false);
}

void HomePanelScreen::onPlayerClosed(const QString &itemid, bool overHomeScreen) {
    if (overHomeScreen)
        setVisible(true);
    m_page->startSlider();
    const auto item = m_db.getItem(itemid);
    if (item && m_settings.offerRate() && item->offerrate == 1)
        openLikePanel(itemid, item->type);
}
