#pragma once

#include "elements/player/Player.h"
#include "elements/screens/HomePanelScreen.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The main scene: a tab navigator whose bar takes no room and cannot be touched, so the home
// tab, selected at start, is the only screen anyone sees. The other three tabs are listed but
// their screens are not built.
class Game : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(GameController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(QString activeScreenID READ getActiveScreenID CONSTANT FINAL)
    Q_PROPERTY(HomePanelScreen *homeScreen READ homeScreen CONSTANT FINAL)

public:
    struct Tab {
        QString screenID;
        QString label;
        QString icon;
    };

    // Builds the home screen, which starts its login (or its offline build) at once.
    explicit Game(std::unique_ptr<HomePanelScreen> home, QObject *parent = nullptr);
    ~Game() override;

    // The home screen on the application's services, playing items on a player that takes
    // `player`.
    static std::unique_ptr<Game> create(const HomePanelScreen::Services &home,
                                        const Player::Services &player);

    static QList<Tab> tabList();

    QString getActiveScreenID() const { return m_activeScreenID; }
    QObject *getActiveScreen() const;
    HomePanelScreen *homeScreen() const { return m_home.get(); }

private:
    std::unique_ptr<HomePanelScreen> m_home;
    QString m_activeScreenID;
};
