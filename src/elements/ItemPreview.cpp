/*
 * Shows one player at a time for a folder on disk and swaps it when the folder changes. open()
 * sets up the back key, shows the first player and, when watching, sends the first checker report.
 * From then on each change signal from the watcher runs reload(), which closes the old player
 * before it shows the next one. A player's own back signal closes it and then emits closed().
 */
#include "elements/ItemPreview.h"

#include "core/FolderWatcher.h"
#include "core/PackageChecker.h"
#include "elements/player/Player.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/PopUpManager.h"
#include "utils/Logging.h"

#include <QDir>
#include <QFileInfo>

ItemPreview::ItemPreview(const QString &itemFolder, const Player::Services &services, bool watch,
                         QObject *parent)
    : QObject(parent)
    , m_itemFolder(QDir(itemFolder).absolutePath())
    , m_services(services) {
    if (watch) {
        m_watcher = new FolderWatcher(m_itemFolder, this);
        connect(m_watcher, &FolderWatcher::changed, this, &ItemPreview::reload);
    }
}

Player *ItemPreview::player() const {
    return m_player;
}

void ItemPreview::open() {
    qCInfo(lcStartup) << "previewing the item folder" << m_itemFolder;
    BackKey::instance()->install(
        [&popUps = m_services.popUps] { BackKey::instance()->actOnTopmost(popUps); });
    showPlayer();
    if (m_watcher)
        Q_EMIT reloaded(PackageChecker::check(m_itemFolder));
}

void ItemPreview::showPlayer() {
    auto *player = new Player(QFileInfo(m_itemFolder).fileName(), m_itemFolder, m_services);
    m_player = player;
    connect(player, &Player::playerBack, this, [this] {
        closePlayer();
        Q_EMIT closed();
    });
    m_services.popUps.addPopUp(player, Player::view(), true, false);
    player->LoadData();
}

void ItemPreview::closePlayer() {
    if (!m_player)
        return;
    Player *player = m_player;
    // The pointer is cleared first, so a nested call finds no player and returns. unload() runs
    // while the player still exists. One that is not on the pop-up stack is deleted here.
    m_player.clear();
    player->unload();
    if (m_services.popUps.contains(player))
        m_services.popUps.removePopUp(player, true);
    else
        player->deleteLater();
}

void ItemPreview::reload() {
    // A player is not reused: the old one is released and a new one loads the new files.
    qCInfo(lcStartup) << "reloading the item folder" << m_itemFolder;
    closePlayer();
    showPlayer();
    Q_EMIT reloaded(PackageChecker::check(m_itemFolder));
}
