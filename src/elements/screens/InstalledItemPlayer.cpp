/*
 * Passes the item flow's calls on to a Player screen that the pop-up manager may dispose first, so
 * the guarded pointer is checked before each forwarded call.
 */
#include "elements/screens/InstalledItemPlayer.h"

InstalledItemPlayer::InstalledItemPlayer(const QString &itemid, const Player::Services &services)
    : m_player(new Player(itemid, services))
    , m_itemid(itemid) {
    connect(m_player, &Player::playerBack, this, &ItemPlayer::playerBack);
}

InstalledItemPlayer::~InstalledItemPlayer() {
    // Deferred, because the handle can be destroyed while the player's own playerBack signal is
    // still being delivered.
    if (m_player)
        m_player->deleteLater();
}

PlayerFactory InstalledItemPlayer::factory(const Player::Services &services) {
    // The services are captured by value, since the factory outlives this call's argument.
    return [services](const QString &itemid) {
        return std::make_unique<InstalledItemPlayer>(itemid, services);
    };
}

QObject *InstalledItemPlayer::controller() {
    return m_player;
}

QUrl InstalledItemPlayer::view() const {
    return Player::view();
}

QString InstalledItemPlayer::getItemid() const {
    return m_itemid;
}

void InstalledItemPlayer::LoadData() {
    if (m_player)
        m_player->LoadData();
}

void InstalledItemPlayer::unload() {
    if (m_player)
        m_player->unload();
}

void InstalledItemPlayer::backAction() {
    if (m_player)
        m_player->backButtonClicked();
}
