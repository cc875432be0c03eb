#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Widths that wrap a short text into even lines: a message that needs two lines at the width it
// has gets them of about the same length, instead of a full line and one stray word.
class LineBalance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The narrowest width, at most `maxWidth`, at which `text` in `font` wraps into as few lines
    // as at `maxWidth` (word by word, as a wrapping label does); its natural width when it fits
    // on one line.
    Q_INVOKABLE static double width(const QString &text, const QFont &font, double maxWidth);
    static int lineCount(const QString &text, const QFont &font, double width);
};
