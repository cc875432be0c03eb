#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class AppSettings;
class Panel;
class PopUpManager;

// The dialogs the player opens over its scene, one at a time: the settings and the sleep
// timer's. Opening one closes the one before; the dialog's own close button closes it.
class PlayerDialogs : public QObject {
    Q_OBJECT

public:
    PlayerDialogs(PopUpManager &popUps, AppSettings &settings, const QString &versionLabel,
                  QObject *parent = nullptr);

    void openSettings();
    void openTimer();
    void close();
    QObject *openDialog() const;

Q_SIGNALS:
    // The timer dialog's choice, after the dialog has closed.
    void timerChosen(int hour, int minute);

private:
    void open(Panel *panel, const QUrl &view);

    PopUpManager &m_popUps;
    AppSettings &m_settings;
    const QString m_versionLabel;
    QPointer<Panel> m_dialog;
};
