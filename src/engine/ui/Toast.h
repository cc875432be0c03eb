#pragma once

#include "engine/time/Timer.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class PopUpManager;

// A short message that closes itself DurationMs after it is shown and then deletes itself.
// It is shown either as a pop-up, or inside a view of its owner (which places Toast.qml
// itself and calls start()). Its clock is the engine's Timer, so tests drive it.
class Toast : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ToastController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(QString message READ message NOTIFY messageChanged FINAL)
    Q_PROPERTY(bool showing READ isShowing NOTIFY showingChanged FINAL)

public:
    static constexpr int DurationMs = 3000;

    explicit Toast(const QString &message, QObject *parent = nullptr);
    ~Toast() override;

    static QUrl view();

    // Adds the toast to `popUps`, centred, and starts its time.
    void show(PopUpManager &popUps, bool modal = false);
    // Starts its time without a pop-up.
    void start();
    // Closes now: leaves the pop-ups, says closed() and deletes itself later.
    void close();

    QString message() const { return m_message; }
    // A different message replaces the shown one and starts its time again; the same message
    // changes nothing, so repeating a notice does not extend it.
    void setMessage(const QString &message);
    bool isShowing() const { return m_showing; }

Q_SIGNALS:
    void messageChanged();
    void showingChanged();
    void closed();

private:
    QString m_message;
    Timer m_timer;
    QPointer<PopUpManager> m_popUps;
    bool m_showing = false;
};
