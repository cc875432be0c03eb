#include "elements/panelscreens/HomePanelScreen.h"

#include "core/API.h"
#include "core/Bazaar.h"
#include "core/Cache.h"
#include "core/Database.h"
#include "core/DownloadManager.h"
#include "core/PackageManager.h"
#include "core/SettingKeys.h"
#include "core/events/MyEvent.h"
#include "elements/Tutor.h"
#include "elements/home/ApplicationExit.h"
#include "elements/home/AtlasFrames.h"
#include "elements/home/EntryListModel.h"
#include "elements/home/HomePageModel.h"
#include "elements/panels/ChartPanel.h"
#include "elements/panels/ExitPanel.h"
#include "elements/panels/InstagramPanel.h"
#include "elements/panels/ItemPanel.h"
#include "elements/panels/LikePanel.h"
#include "elements/panels/NoInternetPanel.h"
#include "elements/panels/SettingsPanel.h"
#include "elements/panels/UpdatePanel.h"
#include "engine/time/Timer.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/PopUpManager.h"
#include "engine/ui/Toast.h"
#include "platform/Analytics.h"
#include "platform/NetworkInformation.h"
#include "utils/Logging.h"

using namespace Qt::StringLiterals;

namespace {

const QString SliderChart = u"slider"_s;
const QString ThanksText = u"از ثبت نظر شما سپاسگزاریم"_s;

std::optional<QVariantMap> firstRow(const std::optional<QueryResult> &result) {
    if (!result || !result->data || result->data->isEmpty())
        return std::nullopt;
    return result->data->first();
}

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
    , m_downloads(services.downloads)
    , m_installer(services.installer)
    , m_network(services.network)
    , m_popUps(services.popUps)
    , m_runningVersion(services.runningVersion)
    , m_rows(new HomePageModel(this))
    // The header is built once: its icons keep the offers as they stand at start.
    , m_likeAnimated(Cache::OfferRate)
    , m_instagramAnimated(Cache::OfferInstagram) {
    BackKey::instance()->install([this] { onBackKey(); });

    connect(&m_api, &API::noInternet, this, [this] { openNoInternet(true); });
    connect(&m_api, qOverload<const QString &>(&API::itemInfoSuccess), this, [this] {
        if (m_itemPanel)
            m_itemPanel->refreshInfo();
    });
    connect(&m_api, qOverload<>(&API::loginSuccess), this, &HomePanelScreen::buildHomePage);
    connect(&m_api, &API::loginFailure, this, &HomePanelScreen::buildHomePage);
    connect(&m_api, &API::forceUpdate, this, &HomePanelScreen::buildHomePage);
    connect(&m_api, qOverload<>(&API::chartSuccess), this, [this] {
        if (auto *chartPanel = qobject_cast<ChartPanel *>(m_popUps.topmost()))
            chartPanel->fillChart();
    });
    connect(&m_downloads, &DownloadManager::progress, this, [this](qint64 loaded, qint64 total) {
        if (m_itemPanel && total > 0)
            m_itemPanel->setProgress(double(loaded) / double(total));
    });
    connect(&m_downloads, &DownloadManager::ioError, this, [this](const QString &message) {
        qCWarning(lcDownload) << "package download failed:" << message;
        if (m_itemPanel)
            m_itemPanel->exitDownloadMode();
        openNoInternet(true);
    });
    connect(&m_installer, &PackageManager::complete, this, [this] {
        if (m_itemPanel)
            playRequest(m_itemPanel->getItemid());
    });

    if (online())
        m_api.login();
    else
        buildHomePage();
}

HomePanelScreen::~HomePanelScreen() {
    BackKey::instance()->uninstall();
    dropPlayer();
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

ItemPanel *HomePanelScreen::itemPanel() const {
    return m_itemPanel;
}

QStringList HomePanelScreen::likeFrames() const {
    return AtlasFrames::sources(u"like"_s);
}

QStringList HomePanelScreen::instagramFrames() const {
    return AtlasFrames::sources(u"instagram"_s);
}

// Home page ---------------------------------------------------------------------------------

void HomePanelScreen::buildHomePage() {
    m_sliderTimer.reset();
    m_cachedSlides.clear();
    m_cachedAccessories.clear();
    m_scrolledRows.clear();

    // Every pop-up goes, the item panel and the player among them: a panel that was
    // downloading takes its transfer with it, and a player is left as if the user had.
    if (m_itemPanel)
        m_downloads.stop();
    m_itemPanel.clear();
    if (m_player) {
        Cache::InPlayer = false;
        m_player->unload();
        dropPlayer();
    }
    m_belowPlayer.clear();
    m_popUps.removeAllPopUps();
    setVisible(true);

    m_rows->clear();
    m_sliderPageCount = 0;
    setSliderPage(0, false);

    if (offerUpdate())
        return;
    if (!m_db.settingValue(QLatin1String(SettingKey::HomePage))) {
        openNoInternet(false);
        return;
    }
    buildRows();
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

void HomePanelScreen::buildRows() {
    const auto homePage = m_db.settingValue(QLatin1String(SettingKey::HomePage));
    if (!homePage)
        return;
    for (const QString &chartid : homePage->split(u';')) {
        const auto chart = firstRow(m_db.getChart(chartid));
        const bool slider = chartid == SliderChart;
        if (!slider) {
            m_rows->append({HomePageModel::Kind::TitleBar, chartid,
                            chart ? chart->value(u"name"_s).toString() : QString(), nullptr});
        }
        if (!chart)
            continue;
        const QStringList items = chart->value(u"items"_s).toString().split(u';');
        const int n = int(items.size());
        auto *entries = new EntryListModel([this, slider](const QVariantMap &entry) {
            return slider ? slide(entry) : tile(entry);
        });
        for (int k = qMin(RowLimit, n) - 1; k >= 0; --k)
            entries->append({{u"itemid"_s, items.at(k)}, {u"chartid"_s, chartid}});
        const bool startAtEnd = n > 3;
        if (slider) {
            if (n > 1) {
                m_sliderTimer = std::make_unique<Timer>(SliderDelayMs, false);
                connect(m_sliderTimer.get(), &Timer::timeout, this, &HomePanelScreen::onSliderTick);
                m_sliderTimer->start();
            }
            m_sliderPageCount = entries->count();
            setSliderPage(startAtEnd ? m_sliderPageCount - 1 : 0, false);
        }
        m_rows->append({slider ? HomePageModel::Kind::Slider : HomePageModel::Kind::ChartRow,
                        chartid, QString(), entries, startAtEnd});
    }
}

QVariant HomePanelScreen::tile(const QVariantMap &entry) {
    const QString itemid = entry.value(u"itemid"_s).toString();
    const QString key = itemid + entry.value(u"chartid"_s).toString();
    if (const auto cached = m_cachedAccessories.constFind(key);
        cached != m_cachedAccessories.constEnd())
        return cached->toVariant();
    const auto built = ItemTile::build(m_db, itemid, Cache::Now);
    if (!built)
        return {};
    m_cachedAccessories.insert(key, *built);
    return built->toVariant();
}

QVariant HomePanelScreen::slide(const QVariantMap &entry) {
    const QString itemid = entry.value(u"itemid"_s).toString();
    auto cached = m_cachedSlides.constFind(itemid);
    if (cached == m_cachedSlides.constEnd()) {
        const QString path =
            u"slides/"_s + itemid + u'_' + QString::number(Cache::ScaleFactor) + u"x.jpg"_s;
        cached = m_cachedSlides.insert(itemid, Cache::getImageSource(path));
    }
    return *cached;
}

void HomePanelScreen::chartRowScrolled(const QString &chartid, QQuickItem *showAllButton) {
    if (m_scrolledRows.contains(chartid))
        return;
    m_scrolledRows.insert(chartid);
    const auto chart = firstRow(m_db.getChart(chartid));
    const QString name = chart ? chart->value(u"name"_s).toString() : QString();
    Tutor::getInstance().showOnce(
        u"showall"_s, u"راهنما"_s,
        u"برای دیدن لیست کامل \""_s + name + u"\"، این گزینه را انتخاب کنید!"_s, showAllButton);
}

// Slider ------------------------------------------------------------------------------------

void HomePanelScreen::stopSlider() {
    if (m_sliderTimer)
        m_sliderTimer->stop();
}

void HomePanelScreen::startSlider() {
    if (m_sliderTimer)
        m_sliderTimer->start();
}

void HomePanelScreen::onSliderTick() {
    if (m_sliderPageCount == 0)
        return;
    // Entries run against the chart's order, so the next item is the page to the left; from
    // the chart's last item the strip jumps back to its first.
    if (m_sliderPage == 0)
        setSliderPage(m_sliderPageCount - 1, false);
    else
        setSliderPage(m_sliderPage - 1, true);
}

void HomePanelScreen::setSliderPage(int page, bool animated) {
    m_sliderPage = page;
    m_sliderAnimated = animated;
    Q_EMIT sliderPageChanged();
}

void HomePanelScreen::sliderScrollStart() {
    if (m_sliderTimer && m_sliderTimer->isActive())
        m_sliderTimer->stop();
}

void HomePanelScreen::sliderScrollComplete(int page) {
    if (page >= 0 && page < m_sliderPageCount)
        m_sliderPage = page;
    if (m_sliderTimer && !m_sliderTimer->isActive())
        m_sliderTimer->start();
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
    openDialog(new SettingsPanel(this), SettingsPanel::view());
}

void HomePanelScreen::likeClicked() {
    openLikePanel({}, {});
}

void HomePanelScreen::openLikePanel(const QString &itemid, const QString &type) {
    auto *panel = new LikePanel(itemid, type, m_db, m_api, m_bazaar, this);
    connect(panel, &LikePanel::yesDoit, this, [this, panel] { showThanks(panel); });
    openDialog(panel, LikePanel::view());
}

void HomePanelScreen::showThanks(QObject *likePanel) {
    closeDialog(likePanel);
    (new Toast(ThanksText))->show(m_popUps, false);
}

void HomePanelScreen::instagramClicked() {
    openDialog(new InstagramPanel(m_db, this), InstagramPanel::view());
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
    buildRows();
}

void HomePanelScreen::openExitPanel() {
    openDialog(new ExitPanel(this), ExitPanel::view());
}

void HomePanelScreen::openChartPanel(const QString &chartid) {
    setVisible(false);
    auto *panel = new ChartPanel(chartid, m_db, this);
    connect(panel, &Panel::close, this, [this, panel] { closeDialog(panel); });
    connect(panel, &ChartPanel::triggered, this, &HomePanelScreen::chooseItem);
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
    if (m_player && top == m_player->controller()) {
        m_player->backAction();
        return;
    }
    if (top == m_itemPanel) {
        closeItemPanel();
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

void HomePanelScreen::itemChosen(const QVariantMap &record) {
    chooseItem(record.value(u"itemid"_s).toString());
}

void HomePanelScreen::chooseItem(const QString &itemid) {
    if (itemid.isEmpty() || m_itemPanel || m_player)
        return;
    auto *panel = new ItemPanel(itemid, m_db, m_api, this);
    m_itemPanel = panel;
    connect(panel, &Panel::close, this, &HomePanelScreen::closeItemPanel);
    connect(panel, &ItemPanel::itemPlay, this, &HomePanelScreen::playRequest);
    m_popUps.addPopUp(panel, ItemPanel::view());
}

void HomePanelScreen::playRequest(const QString &itemid) {
    if (itemid.isEmpty())
        return;
    const auto item = firstRow(m_db.getItem(itemid));
    if (!item)
        return;
    if (MyEvent::status(item->value(u"status"_s).toString()) != MyEvent::Status::ready) {
        if (!m_itemPanel)
            return;
        m_itemPanel->gotoDownloadMode();
        m_downloads.download(itemid, u"cache/"_s, QString());
        return;
    }
    if (m_player)
        return;
    if (!m_playerFactory) {
        qCWarning(lcPlayer) << "no player to play" << itemid;
        return;
    }
    stopSlider();
    if (Cache::analytics)
        Cache::analytics->logEvent(
            u"select_content"_s,
            {{u"item_id"_s, itemid}, {u"content_type"_s, item->value(u"type"_s).toString()}});
    m_player = m_playerFactory(itemid);
    if (m_itemPanel) {
        m_popUps.removePopUp(m_itemPanel, true);
        m_itemPanel.clear();
    }
    m_belowPlayer = qobject_cast<ChartPanel *>(m_popUps.topmost());
    m_popUps.addPopUp(m_player->controller(), m_player->view(), true, false);
    connect(m_player.get(), &ItemPlayer::playerBack, this, &HomePanelScreen::onPlayerBack);
    if (m_belowPlayer)
        m_belowPlayer->setVisible(false);
    else
        setVisible(false);
    m_player->LoadData();
}

void HomePanelScreen::closeItemPanel() {
    m_downloads.stop();
    if (m_itemPanel)
        m_popUps.removePopUp(m_itemPanel, true);
    m_itemPanel.clear();
}

void HomePanelScreen::onPlayerBack() {
    if (!m_player)
        return;
    const QString itemid = m_player->getItemid();
    Cache::InPlayer = false;
    if (m_belowPlayer)
        m_belowPlayer->setVisible(true);
    else
        setVisible(true);
    m_belowPlayer.clear();
    m_player->unload();
    dropPlayer();
    startSlider();

    const auto item = firstRow(m_db.getItem(itemid));
    if (item && Cache::OfferRate && item->value(u"offerrate"_s).toInt() == 1)
        openLikePanel(itemid, item->value(u"type"_s).toString());
}

void HomePanelScreen::dropPlayer() {
    if (!m_player)
        return;
    if (QObject *controller = m_player->controller())
        m_popUps.removePopUp(controller, true);
    m_player.reset();
}
