#pragma once

#include "elements/player/Player.h"

#include <QString>
#include <QStringList>

class ItemPreview;
class QObject;

// The --play mode: the item's preview instead of the main scene. Leaving it ends the program,
// and every load of a watched folder prints the package checker's report.
class PreviewMode {
public:
    PreviewMode() = delete;

    static ItemPreview *open(const QString &itemFolder, const Player::Services &services,
                             bool watch, QObject *parent);
    // The report of one load: a heading with the number of lines, then the lines.
    static QStringList report(const QString &itemFolder, const QStringList &lines);
};
