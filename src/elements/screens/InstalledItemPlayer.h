#pragma once

#include "elements/player/Player.h"
#include "elements/screens/ItemPlayer.h"

#include <QPointer>

// The item flow's player: the player screen of an installed item.
class InstalledItemPlayer : public ItemPlayer {
    Q_OBJECT
public:
    InstalledItemPlayer(const QString &itemid, const Player::Services &services);
    // The pop-up manager disposes the screen; one that is still here goes with its handle.
    ~InstalledItemPlayer() override;

    static PlayerFactory factory(const Player::Services &services);

    QObject *controller() override;
    QUrl view() const override;
    QString getItemid() const override;
    void LoadData() override;
    void unload() override;
    void backAction() override;

private:
    QPointer<Player> m_player;
    QString m_itemid;
};
