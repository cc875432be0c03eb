#pragma once

#include "elements/panels/Panel.h"

#include <QUrl>

// The sound and repeat switches, the version and the rights line. It keeps no state: the
// switches show Cache's flags, and a change is applied and stored at once.
class SettingsPanel : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingsPanelController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(bool sound READ sound NOTIFY soundChanged)
    Q_PROPERTY(bool repeat READ repeat NOTIFY repeatChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    explicit SettingsPanel(QObject *parent = nullptr);

    static QUrl view();

    bool sound() const;
    bool repeat() const;
    // "نگارش " followed by the application's version label.
    QString versionText() const;

    // The sound switch moved: global volume, Cache.Sound, setting "sound".
    Q_INVOKABLE void setSound(bool on);
    // The repeat switch moved: Cache.Repeat, setting "repeat".
    Q_INVOKABLE void setRepeat(bool on);

Q_SIGNALS:
    void soundChanged();
    void repeatChanged();
};
