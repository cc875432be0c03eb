#include "elements/screens/ItemFlow.h"

#include "core/AppSettings.h"
#include "core/Database.h"
#include "core/DownloadManager.h"
#include "core/ItemTraits.h"
#include "core/PackageManager.h"
#include "elements/dialogs/ChartPanel.h"
#include "elements/dialogs/ItemPanel.h"
#include "engine/ui/PopUpManager.h"
#include "engine/ui/Toast.h"
#include "platform/Analytics.h"
#include "platform/FileStorage.h"
#include "utils/CatalogueId.h"
#include "utils/Logging.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString PackageFolder = u"cache/"_s;

} // namespace

ItemFlow::ItemFlow(const Services &services, QObject *parent)
    : QObject(parent)
    , m_db(services.db)
    , m_api(services.api)
    , m_downloads(services.downloads)
    , m_installer(services.installer)
    , m_popUps(services.popUps)
    , m_tutor(services.tutor)
    , m_settings(services.settings)
    , m_analytics(services.analytics)
    , m_config(services.config)
    , m_scaleFactor(services.scaleFactor) {
    connect(&m_downloads, &DownloadManager::progress, this, &ItemFlow::onDownloadProgress);
    connect(&m_downloads, &DownloadManager::ioError, this, [this](const QString &message) {
        qCWarning(lcDownload) << "package download failed:" << message;
        // A panel already back at its play button has been told why.
        if (m_itemPanel && !busy())
            return;
        if (m_itemPanel)
            backToPanel();
        Q_EMIT failed();
    });
    connect(&m_installer, &PackageManager::complete, this, &ItemFlow::onInstalled);
    connect(&m_installer, &PackageManager::refused, this, &ItemFlow::onPackageRefused);
    connect(&m_installer, &PackageManager::ioError, this, &ItemFlow::onInstallFailed);
    connect(&m_downloads, &DownloadManager::refused, this, &ItemFlow::onPackageRefused);
    connect(&m_downloads, &DownloadManager::storageFailed, this, &ItemFlow::onNoRoom);
}

ItemFlow::~ItemFlow() {
    dropPlayer();
}

ItemPanel *ItemFlow::itemPanel() const {
    return m_itemPanel;
}

void ItemFlow::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void ItemFlow::choose(const QString &itemid) {
    if (!CatalogueId::isValid(itemid) || m_itemPanel || m_player)
        return;
    auto *panel =
        new ItemPanel(itemid, m_db, m_api, m_tutor, m_analytics, m_config, m_scaleFactor, this);
    m_itemPanel = panel;
    connect(panel, &Panel::close, this, &ItemFlow::closeItemPanel);
    connect(panel, &ItemPanel::itemPlay, this, &ItemFlow::play);
    m_popUps.addPopUp(panel, ItemPanel::view());
    setState(State::PanelOpen);
}

void ItemFlow::refreshInfo() {
    if (m_itemPanel)
        m_itemPanel->refreshInfo();
}

void ItemFlow::play(const QString &itemid) {
    // The id names the package and the item folder; one stored before ids were checked on
    // arrival must not lead a path out of them.
    if (!CatalogueId::isValid(itemid)) {
        if (!itemid.isEmpty())
            qCWarning(lcPlayer) << "an item id that is not a plain name is not played";
        return;
    }
    const auto item = m_db.getItem(itemid);
    if (!item)
        return;
    if (ItemTraits::status(item->status) != ItemTraits::Status::ready) {
        if (!m_itemPanel || busy())
            return;
        m_itemPanel->gotoDownloadMode();
        fetch(itemid);
        return;
    }
    if (m_player)
        return;
    if (!m_playerFactory) {
        qCWarning(lcPlayer) << "no player to play" << itemid;
        return;
    }
    openPlayer(itemid, item->type);
}

void ItemFlow::fetch(const QString &itemid) {
    if (m_installer.isInstalling(itemid)) {
        setState(State::Installing);
        return;
    }
    // A package whose installation failed for a passing reason is still here: it is installed
    // again rather than downloaded again.
    if (QFileInfo(FileStorage::storagePath(PackageFolder + itemid)).isFile()) {
        setState(State::Installing);
        m_installer.installPackage(itemid);
        return;
    }
    setState(State::Downloading);
    m_downloads.download(itemid, PackageFolder, QString());
}

void ItemFlow::openPlayer(const QString &itemid, const QString &type) {
    m_analytics.logEvent(u"select_content"_s, {{u"item_id"_s, itemid}, {u"content_type"_s, type}});
    m_player = m_playerFactory(itemid);
    if (m_itemPanel) {
        m_popUps.removePopUp(m_itemPanel, true);
        m_itemPanel.clear();
    }
    m_belowPlayer = qobject_cast<ChartPanel *>(m_popUps.topmost());
    m_popUps.addPopUp(m_player->controller(), m_player->view(), true, false);
    connect(m_player.get(), &ItemPlayer::playerBack, this, &ItemFlow::onPlayerBack);
    setState(State::Playing);
    if (m_belowPlayer)
        m_belowPlayer->setVisible(false);
    Q_EMIT playerOpened(!m_belowPlayer);
    m_player->LoadData();
}

void ItemFlow::closeItemPanel() {
    // A running transfer ends and keeps its partial file; an installation under way finishes,
    // and nothing is played.
    m_downloads.stop();
    if (!m_itemPanel)
        return;
    m_popUps.removePopUp(m_itemPanel, true);
    m_itemPanel.clear();
    setState(State::Idle);
}

void ItemFlow::backToPanel() {
    m_itemPanel->exitDownloadMode();
    setState(State::PanelOpen);
}

void ItemFlow::onDownloadProgress(qint64 bytesLoaded, qint64 bytesTotal) {
    if (!m_itemPanel || bytesTotal <= 0)
        return;
    m_itemPanel->setProgress(double(bytesLoaded) / double(bytesTotal));
    if (m_state == State::Downloading && bytesLoaded >= bytesTotal)
        setState(State::Installing);
}

void ItemFlow::onInstalled(const QString &itemid) {
    if (m_itemPanel && m_itemPanel->getItemid() == itemid)
        play(itemid);
}

bool ItemFlow::fetching(const QString &itemid) const {
    return m_itemPanel && m_itemPanel->getItemid() == itemid && busy();
}

void ItemFlow::onPackageRefused(const QString &itemid) {
    // The installer has already dealt with the package; with the panel closed there is nobody
    // to tell.
    if (!fetching(itemid))
        return;
    qCWarning(lcInstall) << "the package of item" << itemid << "cannot be opened";
    backToPanel();
    tell(tr("این مورد باز نمی\u200cشه!"));
}

void ItemFlow::onInstallFailed(const QString &message, const QString &itemid) {
    // A refused package has been told of already; what is left is a passing cause.
    if (!fetching(itemid))
        return;
    qCWarning(lcInstall) << "installation of item" << itemid << "failed:" << message;
    // The causes that pass are the phone's storage (room, folders): the kept package installs
    // once the user has made room.
    onNoRoom(itemid);
}

void ItemFlow::onNoRoom(const QString &itemid) {
    if (!fetching(itemid))
        return;
    backToPanel();
    tell(tr("جای خالی گوشی کافی نیست!"));
}

void ItemFlow::tell(const QString &text) {
    (new Toast(text))->show(m_popUps, false);
}

void ItemFlow::onPlayerBack() {
    if (!m_player)
        return;
    const QString itemid = m_player->getItemid();
    const bool overHomeScreen = !m_belowPlayer;
    m_settings.setInPlayer(false);
    if (m_belowPlayer)
        m_belowPlayer->setVisible(true);
    m_belowPlayer.clear();
    m_player->unload();
    // The player is the sender of this event and goes now: nothing of it runs afterwards.
    dropPlayer();
    setState(State::Idle);
    Q_EMIT playerClosed(itemid, overHomeScreen);
}

void ItemFlow::reset() {
    if (m_itemPanel)
        m_downloads.stop();
    m_itemPanel.clear();
    if (m_player) {
        m_settings.setInPlayer(false);
        m_player->unload();
        dropPlayer();
    }
    m_belowPlayer.clear();
    setState(State::Idle);
}

void ItemFlow::dropPlayer() {
    if (!m_player)
        return;
    if (QObject *controller = m_player->controller())
        m_popUps.removePopUp(controller, true);
    m_player.reset();
}
