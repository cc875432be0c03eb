#pragma once

#include <QMetaType>

// The life of a recogniser over one touch sequence. Discrete gestures (tap, swipe) go from
// Possible to Recognized; continuous ones (long press) to Began, Changed… and Ended or
// Cancelled. Failed means the touches were not this gesture. After a final state the
// recogniser returns to Possible once its touches have lifted.
enum class GestureState { Possible, Began, Changed, Ended, Recognized, Cancelled, Failed };

Q_DECLARE_METATYPE(GestureState)
