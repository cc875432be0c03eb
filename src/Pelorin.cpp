#include "Pelorin.h"

Pelorin::Pelorin(QObject *parent)
    : QObject(parent)
{}
