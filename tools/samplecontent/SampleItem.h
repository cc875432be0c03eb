#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// One item of the sample catalogue: its catalogue data and what its scene looks and sounds
// like.
struct SampleItem {
    enum class Hero { Bunny, Cat, Bear, Chick };

    QString itemid;
    QString name;
    QString type;
    // Seconds of Unix time; negative values are relative to the service's clock.
    qint64 creationtime = 0;
    QString description;
    QString tag;
    // The narration's sentences, spoken one after another with a pause between them.
    QStringList narration;

    Hero hero = Hero::Bunny;
    bool night = false;
    QColor skyTop;
    QColor skyBottom;
    QColor heroColour;
    QColor bellyColour;
    QColor hillColour;
    // The effect command of the scene's opening animation, such as "show(rain)".
    QString openingEffect;
};
