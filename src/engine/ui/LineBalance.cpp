#include "engine/ui/LineBalance.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Wider than any text is laid out.
constexpr double Unbounded = 1e6;

struct Lines {
    int count = 0;
    double widest = 0;
};

Lines layOut(const QString &text, const QFont &font, double width) {
    QString paragraph = text;
    paragraph.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    Lines lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines.count;
        lines.widest = std::max(lines.widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return lines;
}

} // namespace

int LineBalance::lineCount(const QString &text, const QFont &font, double width) {
    return layOut(text, font, width).count;
}

double LineBalance::width(const QString &text, const QFont &font, double maxWidth) {
    if (maxWidth <= 0)
        return 0;
    const Lines natural = layOut(text, font, Unbounded);
    if (std::ceil(natural.widest) <= maxWidth)
        return std::ceil(natural.widest);

    // Fewer lines never come from a narrower width: halve the range down to a pixel.
    const int lines = lineCount(text, font, maxWidth);
    double narrow = natural.widest / lines;
    double wide = maxWidth;
    while (wide - narrow > 0.5) {
        const double middle = (narrow + wide) / 2;
        if (lineCount(text, font, middle) <= lines)
            wide = middle;
        else
            narrow = middle;
    }
    // A pixel to spare for the label's own rounding of the same layout.
    return std::min(maxWidth, std::ceil(wide) + 1);
}
