#pragma once

#include "elements/player/Player.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class FolderWatcher;

// A content author's try of an unpacked item folder (--play DIR): the player alone, and leaving
// it closes the preview. When watching, every settled change of the folder's files replaces
// the player by a new one on the new files, and the package checker's lines for them are
// reported, so that an author who saves from the editor sees the result at once.
class ItemPreview : public QObject {
    Q_OBJECT

public:
    // The player is shown on the services' pop-up stack.
    ItemPreview(const QString &itemFolder, const Player::Services &services, bool watch,
                QObject *parent = nullptr);

    void open();
    QString itemFolder() const { return m_itemFolder; }
    Player *player() const;
    // Null unless watching.
    FolderWatcher *watcher() const { return m_watcher; }

Q_SIGNALS:
    // A watched folder was loaded, first by open() and then after each change, with what the
    // author must fix in it (empty: nothing).
    void reloaded(const QStringList &lines);
    // The user left the player.
    void closed();

private:
    void showPlayer();
    void closePlayer();
    void reload();

    QString m_itemFolder;
    const Player::Services m_services;
    FolderWatcher *m_watcher = nullptr;
    QPointer<Player> m_player;
};
