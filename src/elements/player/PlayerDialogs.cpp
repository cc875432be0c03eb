/*
 * Keeps at most one panel with the pop-up manager: both openers end in open(), which closes the
 * current panel before it adds the next.
 */
#include "elements/player/PlayerDialogs.h"

#include "elements/dialogs/SettingsPanel.h"
#include "elements/dialogs/TimerPanel.h"
#include "engine/ui/PopUpManager.h"

PlayerDialogs::PlayerDialogs(PopUpManager &popUps, AppSettings &settings,
                             const QString &versionLabel, QObject *parent)
    : QObject(parent)
    , m_popUps(popUps)
    , m_settings(settings)
    , m_versionLabel(versionLabel) {}

QObject *PlayerDialogs::openDialog() const {
    return m_dialog;
}

void PlayerDialogs::openSettings() {
    open(new SettingsPanel(m_settings, m_versionLabel), SettingsPanel::view());
}

void PlayerDialogs::openTimer() {
    auto *panel = new TimerPanel;
    // Closing comes first, so a dialog that a timerChosen listener opens is not closed again by
    // this handler.
    connect(panel, &TimerPanel::yesDoit, this, [this](int hour, int minute) {
        close();
        Q_EMIT timerChosen(hour, minute);
    });
    open(panel, TimerPanel::view());
}

void PlayerDialogs::open(Panel *panel, const QUrl &view) {
    close();
    m_dialog = panel;
    connect(panel, &Panel::close, this, &PlayerDialogs::close);
    m_popUps.addPopUp(panel, view);
}

void PlayerDialogs::close() {
    // The QPointer turns null when the panel is destroyed elsewhere, so closing twice does
    // nothing.
    if (m_dialog)
        m_popUps.removePopUp(m_dialog, true);
    m_dialog.clear();
}
