#pragma once

#include "engine/skeleton/ActionData.h"
#include "engine/skeleton/DisplayData.h"
#include "engine/skeleton/SlotColorData.h"

#include <QList>
#include <QString>

#include <optional>

struct SlotData {
    enum class BlendMode { Normal, Add, Multiply, Screen, Erase };

    QString name;
    // Index of the bone it hangs on.
    int bone = 0;
    // −1 shows nothing.
    int displayIndex = 0;
    SlotColorData color;
    BlendMode blendMode = BlendMode::Normal;
    // The default skin's displays for this slot; an empty entry shows nothing.
    QList<std::optional<DisplayData>> displays;
};
