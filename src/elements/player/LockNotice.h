#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class Toast;

// The child lock's notice over the player: one toast at a time, the refusal's text unless
// another is given. A different message starts its 3 s again; the same one is not extended.
class LockNotice : public QObject {
    Q_OBJECT

public:
    explicit LockNotice(QObject *parent = nullptr);

    void show(const QString &message = {});
    void close();
    Toast *toast() const;

Q_SIGNALS:
    // A toast appeared or went.
    void toastChanged();

private:
    QPointer<Toast> m_toast;
};
