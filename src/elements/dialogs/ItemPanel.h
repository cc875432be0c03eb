#pragma once

#include "elements/dialogs/Panel.h"
#include "elements/home/ItemTile.h"

#include <QUrl>

class API;
class Analytics;
class Database;
class QQuickItem;
class Tutor;
struct ItemRecord;
struct ServiceConfiguration;

// One item before it is played: name, type, picture with its flag, credits, description and
// the play button, which gives way to a waiting text and a progress bar while the package is
// downloaded and installed. Building it records the view and fetches missing details.
class ItemPanel : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ItemPanelController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(bool stored READ stored CONSTANT FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString typeLabel READ typeLabel CONSTANT FINAL)
    Q_PROPERTY(QString thumbnail READ thumbnail CONSTANT FINAL)
    Q_PROPERTY(QString typeIcon READ typeIcon CONSTANT FINAL)
    Q_PROPERTY(QString flag READ flag CONSTANT FINAL)
    Q_PROPERTY(bool flagAtTop READ flagAtTop CONSTANT FINAL)
    Q_PROPERTY(QString developer READ developer NOTIFY infoChanged FINAL)
    Q_PROPERTY(QString copyright READ copyright NOTIFY infoChanged FINAL)
    Q_PROPERTY(QString description READ description NOTIFY infoChanged FINAL)
    Q_PROPERTY(QString downloadHint READ downloadHint CONSTANT FINAL)
    Q_PROPERTY(bool downloadMode READ downloadMode NOTIFY downloadModeChanged FINAL)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged FINAL)

public:
    // `scaleFactor` decides the thumbnail's size.
    ItemPanel(const QString &itemid, Database &db, API &api, Tutor &tutor, Analytics &analytics,
              const ServiceConfiguration &config, int scaleFactor, QObject *parent = nullptr);

    static QUrl view();

    void refreshInfo();
    void gotoDownloadMode();
    void exitDownloadMode();
    void setProgress(double value);
    QString getItemid() const { return m_itemid; }

    bool stored() const { return m_stored; }
    QString title() const { return m_tile.name; }
    QString typeLabel() const { return m_tile.typeLabel; }
    QString thumbnail() const { return m_tile.thumbnail; }
    QString typeIcon() const { return m_tile.typeIcon; }
    QString flag() const { return m_tile.flag; }
    bool flagAtTop() const { return m_tile.flagAtTop; }
    QString developer() const { return m_developer; }
    QString copyright() const { return m_copyright; }
    QString description() const { return m_description; }
    QString downloadHint() const { return m_downloadHint; }
    bool downloadMode() const { return m_downloadMode; }
    double progress() const { return m_progress; }

    // The play button: itemPlay() with the item id.
    Q_INVOKABLE void playClicked();
    // The view added the play button; the first addition may show the play hint at it.
    Q_INVOKABLE void playButtonAdded(QQuickItem *button);

Q_SIGNALS:
    void infoChanged();
    void downloadModeChanged();
    void progressChanged();
    void itemPlay(const QString &itemid);

private:
    void readInfo(const ItemRecord &item);

    Database &m_db;
    Tutor &m_tutor;
    QString m_itemid;
    QString m_type;
    bool m_stored = false;
    // Name, type label, picture and flag, as the item's tiles show them.
    ItemTile m_tile;
    QString m_developer;
    QString m_copyright;
    QString m_description;
    QString m_downloadHint;
    bool m_downloadMode = false;
    double m_progress = 0;
    bool m_playButtonAdded = false;
};
