#pragma once

#include <QObject>

// Milliseconds for the recognisers' time limits. A clock that is advanced by hand announces
// it, so that due limits are handled at once.
class GestureClock : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual qint64 now() const = 0;

Q_SIGNALS:
    void advanced();
};
