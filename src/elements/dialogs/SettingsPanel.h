#pragma once

#include "elements/dialogs/Panel.h"

#include <QUrl>

class AppSettings;

// The sound and repeat switches, the version and the rights line. It keeps no state: the
// switches show the settings' flags, follow them whoever changes them, and a move is applied and
// stored at once.
class SettingsPanel : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingsPanelController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(bool sound READ sound NOTIFY soundChanged FINAL)
    Q_PROPERTY(bool repeat READ repeat NOTIFY repeatChanged FINAL)
    Q_PROPERTY(QString versionText READ versionText CONSTANT FINAL)

public:
    // `versionLabel` is the application's, shown after "نگارش ".
    SettingsPanel(AppSettings &settings, const QString &versionLabel, QObject *parent = nullptr);

    static QUrl view();

    bool sound() const;
    bool repeat() const;
    // "نگارش " followed by the application's version label.
    QString versionText() const;

    // The sound switch moved: the settings' sound (the global volume, setting "sound").
    Q_INVOKABLE void setSound(bool on);
    // The repeat switch moved: the settings' repeat (setting "repeat").
    Q_INVOKABLE void setRepeat(bool on);

Q_SIGNALS:
    void soundChanged();
    void repeatChanged();

private:
    AppSettings &m_settings;
    QString m_versionLabel;
};
