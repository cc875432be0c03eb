/*
 * Joins the home page, item flow, dialogs, update offer and login by their signals, so that the
 * helpers need not know each other. The login's outcome drives the rows: build leads to
 * buildHomePage(), which starts from an empty page and no pop-ups, while a late outcome leads to
 * catchUp(), which keeps what is open unless an update is due. Touched items go to the flow, whose
 * opened and closed signals come back to hide or show the screen and to stop or start the slider.
 */
#include "elements/screens/HomePanelScreen.h"

#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Database.h"
#include "core/SettingKeys.h"
#include "elements/dialogs/ChartPanel.h"
#include "elements/dialogs/ItemPanel.h"
#include "elements/dialogs/NoInternetPanel.h"
#include "elements/dialogs/UpdatePanel.h"
#include "elements/home/ApplicationExit.h"
#include "elements/home/HomeDialogs.h"
#include "elements/home/HomeLogin.h"
#include "elements/home/HomePage.h"
#include "elements/home/UpdateOffer.h"
#include "elements/screens/ItemFlow.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/PopUpManager.h"

#include <utility>

HomePanelScreen::HomePanelScreen(const Services &services, QObject *parent)
    : QObject(parent)
    , m_db(services.db)
    , m_popUps(services.popUps)
    , m_settings(services.settings)
    // The page is made first, so that it hears of a finished installation before the flow
    // plays the item: the screen below the player already shows the item ready.
    , m_page(new HomePage(services.db, services.installer, services.tutor, services.settings,
                          services.config, services.assets, services.metrics.scaleFactor, this))
    , m_flow(new ItemFlow({services.db, services.api, services.downloads, services.installer,
                           services.popUps, services.tutor, services.settings, services.analytics,
                           services.config, services.metrics.scaleFactor},
                          this))
    , m_dialogs(new HomeDialogs({services.db, services.api, services.bazaar, services.installer,
                                 services.network, services.popUps, services.settings,
                                 services.analytics, services.config, services.assets,
                                 services.metrics.scaleFactor, services.versionLabel},
                                this))
    , m_updates(new UpdateOffer(services.db, services.bazaar, services.popUps,
                                services.runningVersion, this))
    , m_login(new HomeLogin(services.api, services.db, services.network, this)) {
    // The handler captures this screen, so the destructor has to uninstall it.
    BackKey::instance()->install([this] { onBackKey(); });

    connect(m_page, &HomePage::itemRequested, this, &HomePanelScreen::itemChosen);
    connect(m_page, &HomePage::chartPanelRequested, this, &HomePanelScreen::openChartPanel);
    connect(m_page, &HomePage::settingsRequested, this, &HomePanelScreen::settingsClicked);
    connect(m_page, &HomePage::likeRequested, this, &HomePanelScreen::likeClicked);
    connect(m_page, &HomePage::instagramRequested, this, &HomePanelScreen::instagramClicked);
    connect(m_flow, &ItemFlow::playerOpened, this, &HomePanelScreen::onPlayerOpened);
    connect(m_flow, &ItemFlow::playerClosed, this, &HomePanelScreen::onPlayerClosed);
    connect(m_flow, &ItemFlow::failed, this, [this] { m_dialogs->openNoInternet(true); });
    connect(m_dialogs, &HomeDialogs::homeVisible, this, &HomePanelScreen::setVisible);
    connect(m_dialogs, &HomeDialogs::itemChosen, this, &HomePanelScreen::itemChosen);
    // buildHomePage() breaks off at an offer with the page already cleared; declining goes on from
    // there, with only the rows left to build.
    connect(m_updates, &UpdateOffer::declined, m_page, &HomePage::build);
    connect(m_login, &HomeLogin::build, this, &HomePanelScreen::buildHomePage);
    connect(m_login, &HomeLogin::lateOutcome, this, &HomePanelScreen::catchUp);

    connect(&services.api, &API::noInternet, this, &HomePanelScreen::onNoInternet);
    connect(&services.api, &API::itemInfoSuccess, m_flow, &ItemFlow::refreshInfo);
    // Started after all the connections, so that even an outcome emitted during the call is heard.
    m_login->start();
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

void HomePanelScreen::setVisible(bool visible) {
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged();
}

// Home page ---------------------------------------------------------------------------------

void HomePanelScreen::closeAllPopUps() {
    // The flow goes first: it unloads the player and forgets its panel while their pop-ups still
    // exist. It emits no playerClosed() on this way, so the screen that an opened player had
    // hidden must be shown again here.
    m_flow->reset();
    m_popUps.removeAllPopUps();
    setVisible(true);
}

void HomePanelScreen::onNoInternet() {
    Panel *notice = m_dialogs->openNoInternet(true);
    // Remembered only while the login is late, so that catchUp() can take this notice away if that
    // login fails. The guarded pointer turns null if the notice is destroyed before then.
    if (m_login->late())
        m_lateNotice = notice;
}

void HomePanelScreen::buildHomePage() {
    // Read and cleared in one step, so a retry counts for the next build only. With no page
    // stored, the first build shows the plain notice; a retry sets the flag, and if there is still
    // no page the next build's notice also says that the retry failed.
    const bool retried = std::exchange(m_loginRetried, false);
    m_page->clear();
    closeAllPopUps();

    // An offer holds the rows back until it is declined.
    if (m_updates->offer())
        return;
    // Without a stored home page there is nothing to build rows from, so the notice is the
    // blocking kind, on which the back key leaves the application.
    if (!m_db.settingValue(QLatin1String(SettingKey::HomePage))) {
        NoInternetPanel *notice = m_dialogs->openNoInternet(false);
        connect(notice, &NoInternetPanel::retrying, this, [this] { m_loginRetried = true; });
        if (retried)
            notice->showRetryFailed();
        return;
    }
    m_page->build();
}

void HomePanelScreen::catchUp(bool failed) {
    // A failed login leaves what is stored, as at any outcome: its notice goes again.
    if (failed && m_lateNotice)
        m_popUps.removePopUp(m_lateNotice, true);
    m_lateNotice.clear();
    // The user has been using the stored page meanwhile: what they opened stays and only the
    // rows follow the answer, unless the answer brought an update to offer.
    if (m_updates->isDue()) {
        // A full rebuild, which also closes the player and every other pop-up, so the offer does
        // not compete with them.
        buildHomePage();
        return;
    }
    m_page->build();
    // Opening the player stopped the slider, and it must stay stopped under the player after the
    // rows are rebuilt; onPlayerClosed() starts it again.
    if (m_flow->player())
        m_page->stopSlider();
}

// Back key ----------------------------------------------------------------------------------

void HomePanelScreen::onBackKey() {
    // Only the topmost pop-up gets the key. The kinds that need more than the general handling are
    // tested first, and the last line deals with the rest.
    QObject *top = m_popUps.topmost();
    if (!top) {
        m_dialogs->openExit();
        return;
    }
    // The pop-up manager holds the player's controller, not the ItemPlayer itself, so the
    // controller is what is compared.
    if (ItemPlayer *player = m_flow->player(); player && top == player->controller()) {
        player->backAction();
        return;
    }
    // With no item panel open this compares against null, which cannot match since top is set
    // here.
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
    if (auto *update = qobject_cast<UpdatePanel *>(top)) {
        m_updates->answerBack(update);
        return;
    }
    BackKey::instance()->actOnTopmost(m_popUps);
}

// Header and item flow ------------------------------------------------------------------------

void HomePanelScreen::settingsClicked() {
    m_dialogs->openSettings();
}

void HomePanelScreen::likeClicked() {
    m_dialogs->openLike();
}

void HomePanelScreen::instagramClicked() {
    m_dialogs->openInstagram();
}

void HomePanelScreen::openChartPanel(const QString &chartid) {
    m_dialogs->openChart(chartid);
}

void HomePanelScreen::itemChosen(const QString &itemid) {
    m_flow->choose(itemid);
}

// The slider stops in both cases, but over a chart panel the flow hides that panel itself and the
// home screen's visibility is left alone.
void HomePanelScreen::onPlayerOpened(bool overHomeScreen) {
    m_page->stopSlider();
    if (overHomeScreen)
        setVisible(false);
}

void HomePanelScreen::onPlayerClosed(const QString &itemid, bool overHomeScreen) {
    if (overHomeScreen)
        setVisible(true);
    m_page->startSlider();
    // The flow has already removed the player and gone back to Idle when this is called, so the
    // dialog below does not open over a player on its way out. The item may no longer be stored,
    // hence the check before its fields are read.
    const auto item = m_db.getItem(itemid);
    if (item && m_settings.offerRate() && item->offerrate == 1)
        m_dialogs->openLike(itemid, item->type);
}
