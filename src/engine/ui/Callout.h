#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class PopUpManager;
class QQuickItem;

// Content shown beside an anchor (a control, in stage coordinates) on the side that has room,
// with an arrow pointing at the anchor. The callout owns its content controller, whose view it
// loads. The process-wide defaults (padding, arrow size) are the application's callout factory:
// every callout made afterwards takes them. Its looks are the theme's (UiTheme).
class Callout : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CalloutController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(QObject *content READ content CONSTANT FINAL)
    Q_PROPERTY(QUrl contentView READ contentView CONSTANT FINAL)
    Q_PROPERTY(double padding READ padding CONSTANT FINAL)
    Q_PROPERTY(double arrowSize READ arrowSize CONSTANT FINAL)
    Q_PROPERTY(
        QSizeF contentSize READ contentSize WRITE setContentSize NOTIFY geometryChanged FINAL)
    Q_PROPERTY(QRectF anchorRect READ anchorRect NOTIFY geometryChanged FINAL)
    Q_PROPERTY(Side side READ side NOTIFY geometryChanged FINAL)
    Q_PROPERTY(QRectF box READ box NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double arrowOffset READ arrowOffset NOTIFY geometryChanged FINAL)

public:
    // Where the callout stands relative to its anchor; the arrow is on the opposite edge.
    enum class Side { Below, Above, Right, Left };
    Q_ENUM(Side)

    static constexpr double Margin = 4;

    struct Defaults {
        double padding = 8;
        double arrowSize = 10;
    };
    static void setDefaults(const Defaults &defaults);
    static const Defaults &defaults();

    // Takes `content` over; its view is `contentView` with a required property `controller`.
    Callout(QObject *content, const QUrl &contentView, QObject *parent = nullptr);
    ~Callout() override;

    static QUrl view();

    // Anchored at `anchor` in the stage coordinates of the pop-up layer.
    void setAnchorRect(const QRectF &anchor);
    // Anchored at `item`, mapped into the pop-up layer of the manager it is shown in.
    void setAnchorItem(QQuickItem *item);
    void setStageSize(const QSizeF &size);

    // Adds the callout to `popUps`, not centred (it places itself), over the theme's overlay.
    void show(PopUpManager &popUps, bool modal = true);
    // Takes the callout off its pop-ups and deletes it (with its content) later.
    void close();

    QObject *content() const { return m_content; }
    QUrl contentView() const { return m_contentView; }
    double padding() const { return m_defaults.padding; }
    double arrowSize() const { return m_defaults.arrowSize; }
    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);
    QRectF anchorRect() const { return m_anchor; }

    Side side() const { return m_side; }
    // The callout's frame (content plus padding) in stage coordinates; the arrow lies outside.
    QRectF box() const { return m_box; }
    // The arrow's centre along the edge that faces the anchor, from the box's left or top.
    double arrowOffset() const { return m_arrowOffset; }

Q_SIGNALS:
    void geometryChanged();
    void closed();

private:
    void mapAnchorItem();
    void place();

    Defaults m_defaults;
    QPointer<QObject> m_content;
    QUrl m_contentView;
    QPointer<PopUpManager> m_popUps;
    QPointer<QQuickItem> m_anchorItem;
    QRectF m_anchor;
    QSizeF m_stage;
    QSizeF m_contentSize;
    Side m_side = Side::Below;
    QRectF m_box;
    double m_arrowOffset = 0;
};
