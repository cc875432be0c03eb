#pragma once

#include "core/ServiceConfiguration.h"
#include "elements/screens/ItemPlayer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class API;
class Analytics;
class AppSettings;
class ChartPanel;
class Database;
class DownloadManager;
class ItemPanel;
class PackageManager;
class PopUpManager;
class Tutor;

// The road of one item from a touch to its playback: the item panel, the download of its
// package, its installation, the player, and back. At most one item panel and one player exist.
//
//   Idle ──choose──▶ PanelOpen ──play (not ready)──▶ Downloading ──last byte──▶ Installing
//     ▲                 │  ▲                              │                        │
//     │                 │  └──── download or installation failed ◀─────────────────┤
//     │                 └──────────── play (ready) ─────────────▶ Playing ◀─ complete
//     └── close the panel (PanelOpen, Downloading, Installing) · playerBack (Playing)
//
// A package kept from a failed installation is installed again without a download; one the
// installer refused is fetched again only once the service offers another.
class ItemFlow : public QObject {
    Q_OBJECT

public:
    enum class State { Idle, PanelOpen, Downloading, Installing, Playing };
    Q_ENUM(State)

    struct Services {
        Database &db;
        API &api;
        DownloadManager &downloads;
        PackageManager &installer;
        PopUpManager &popUps;
        Tutor &tutor;
        AppSettings &settings;
        Analytics &analytics;
        // Where the pictures the panel shows are loaded from, and their size.
        const ServiceConfiguration &config;
        int scaleFactor;
    };

    explicit ItemFlow(const Services &services, QObject *parent = nullptr);
    ~ItemFlow() override;

    // How the flow opens the player; without one, a ready item cannot be played.
    void setPlayerFactory(PlayerFactory factory) { m_playerFactory = std::move(factory); }

    State state() const { return m_state; }
    ItemPanel *itemPanel() const;
    ItemPlayer *player() const { return m_player.get(); }

    // An item was touched in a row, the slider or a chart panel.
    void choose(const QString &itemid);
    // The panel's play button, or an installation that completed while the panel was open.
    void play(const QString &itemid);
    // The panel's close button or the back key over it.
    void closeItemPanel();
    // The item's details arrived: the open panel shows them.
    void refreshInfo();
    // The home page is built anew: the panel goes (taking a transfer with it), and a player is
    // left as if the user had. The pop-ups themselves are the caller's to remove.
    void reset();

Q_SIGNALS:
    void stateChanged(ItemFlow::State state);
    // The player opened above the home screen, or above the chart panel the item came from.
    void playerOpened(bool overHomeScreen);
    void playerClosed(const QString &itemid, bool overHomeScreen);
    // A download of the open panel's item failed: the panel shows its play button again, and
    // the user is to be told of the network. (A package that cannot be opened, or that does not
    // fit on the phone, also brings the play button back; the flow says which itself.)
    void failed();

private:
    void setState(State state);
    bool busy() const { return m_state == State::Downloading || m_state == State::Installing; }
    void openPlayer(const QString &itemid, const QString &type);
    void fetch(const QString &itemid);
    void backToPanel();
    void onDownloadProgress(qint64 bytesLoaded, qint64 bytesTotal);
    void onInstalled(const QString &itemid);
    // The open panel's item is being downloaded or installed.
    bool fetching(const QString &itemid) const;
    void onPackageRefused(const QString &itemid);
    void onInstallFailed(const QString &message, const QString &itemid);
    // The package does not fit on the phone: downloading or installing it failed to write.
    void onNoRoom(const QString &itemid);
    // A notice over the panel.
    void tell(const QString &text);
    void onPlayerBack();
    void dropPlayer();

    Database &m_db;
    API &m_api;
    DownloadManager &m_downloads;
    PackageManager &m_installer;
    PopUpManager &m_popUps;
    Tutor &m_tutor;
    AppSettings &m_settings;
    Analytics &m_analytics;
    const ServiceConfiguration m_config;
    int m_scaleFactor;
    PlayerFactory m_playerFactory;

    State m_state = State::Idle;
    QPointer<ItemPanel> m_itemPanel;
    std::unique_ptr<ItemPlayer> m_player;
    // The chart panel under the player, or none when the home screen is.
    QPointer<ChartPanel> m_belowPlayer;
};
