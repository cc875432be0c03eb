#include "engine/ui/Callout.h"

#include "engine/ui/PopUpManager.h"
#include "engine/ui/UiTheme.h"

#include <QQuickItem>

#include <algorithm>
#include <array>

namespace {

Callout::Defaults &processDefaults() {
    static Callout::Defaults defaults;
    return defaults;
}

// std::clamp with a range that may be empty (a box wider than the stage): its start wins.
double fit(double value, double low, double high) {
    return std::max(low, std::min(value, high));
}

} // namespace

void Callout::setDefaults(const Defaults &defaults) {
    processDefaults() = defaults;
}

const Callout::Defaults &Callout::defaults() {
    return processDefaults();
}

Callout::Callout(QObject *content, const QUrl &contentView, QObject *parent)
    : QObject(parent)
    , m_defaults(processDefaults())
    , m_content(content)
    , m_contentView(contentView) {
    if (content)
        content->setParent(this);
}

Callout::~Callout() {
    if (m_popUps)
        m_popUps->removePopUp(this);
}

QUrl Callout::view() {
    return QUrl(QStringLiteral("qrc:/Pelorin/Engine/ui/Callout.qml"));
}

void Callout::setAnchorRect(const QRectF &anchor) {
    m_anchorItem = nullptr;
    m_anchor = anchor;
    place();
}

void Callout::setAnchorItem(QQuickItem *item) {
    m_anchorItem = item;
    mapAnchorItem();
    place();
}

void Callout::mapAnchorItem() {
    QQuickItem *layer = m_popUps ? m_popUps->layer() : nullptr;
    if (!m_anchorItem || !layer)
        return;
    m_anchor = m_anchorItem->mapRectToItem(layer, m_anchorItem->boundingRect());
}

void Callout::setStageSize(const QSizeF &size) {
    m_stage = size;
    place();
}

void Callout::setContentSize(const QSizeF &size) {
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    place();
}

void Callout::show(PopUpManager &popUps, bool modal) {
    m_popUps = &popUps;
    if (QQuickItem *layer = popUps.layer(); layer && m_stage.isEmpty())
        m_stage = layer->size();
    mapAnchorItem();
    place();
    popUps.addPopUp(this, view(), modal, false);
    popUps.setOverlayColor(this, UiTheme::instance()->calloutOverlayColor());
}

void Callout::close() {
    if (m_popUps)
        m_popUps->removePopUp(this);
    m_popUps = nullptr;
    Q_EMIT closed();
    deleteLater();
}

void Callout::place() {
    const double pad = m_defaults.padding;
    const double arrow = m_defaults.arrowSize;
    const QSizeF boxSize(m_contentSize.width() + 2 * pad, m_contentSize.height() + 2 * pad);
    const double width = m_stage.width();
    const double height = m_stage.height();

    // Free space on each side of the anchor, and what the box and its arrow need there.
    struct Room {
        Side side;
        double free;
        double need;
    };
    const std::array<Room, 4> rooms{{
        {Side::Below, height - m_anchor.bottom() - Margin, boxSize.height() + arrow},
        {Side::Above, m_anchor.top() - Margin, boxSize.height() + arrow},
        {Side::Right, width - m_anchor.right() - Margin, boxSize.width() + arrow},
        {Side::Left, m_anchor.left() - Margin, boxSize.width() + arrow},
    }};
    const auto fitting = std::find_if(rooms.begin(), rooms.end(),
                                      [](const Room &room) { return room.free >= room.need; });
    // When no side has room, the roomiest side (relative to the need) overflows least.
    const Room &chosen =
        fitting != rooms.end()
            ? *fitting
            : *std::max_element(rooms.begin(), rooms.end(), [](const Room &a, const Room &b) {
                  return a.free / std::max(a.need, 1.0) < b.free / std::max(b.need, 1.0);
              });
    m_side = chosen.side;

    QPointF at;
    const QPointF centre = m_anchor.center();
    switch (m_side) {
    case Side::Below:
    case Side::Above:
        at.setX(fit(centre.x() - boxSize.width() / 2, Margin, width - Margin - boxSize.width()));
        at.setY(m_side == Side::Below ? m_anchor.bottom() + arrow
                                      : m_anchor.top() - arrow - boxSize.height());
        m_arrowOffset = fit(centre.x() - at.x(), arrow, boxSize.width() - arrow);
        break;
    case Side::Right:
    case Side::Left:
        at.setY(fit(centre.y() - boxSize.height() / 2, Margin, height - Margin - boxSize.height()));
        at.setX(m_side == Side::Right ? m_anchor.right() + arrow
                                      : m_anchor.left() - arrow - boxSize.width());
        m_arrowOffset = fit(centre.y() - at.y(), arrow, boxSize.height() - arrow);
        break;
    }
    m_box = QRectF(at, boxSize);
    Q_EMIT geometryChanged();
}
