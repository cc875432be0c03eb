#pragma once

#include <QObject>

class Pelorin : public QObject
{
    Q_OBJECT
public:
    explicit Pelorin(QObject *parent = nullptr);
};
