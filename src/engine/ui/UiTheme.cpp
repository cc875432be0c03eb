#include "engine/ui/UiTheme.h"

#include <QQmlEngine>
#include <QUrl>

UiTheme *UiTheme::instance() {
    static UiTheme theme;
    return &theme;
}

UiTheme *UiTheme::create(QQmlEngine *, QJSEngine *) {
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

template <typename T>
void UiTheme::assign(T &field, const T &value) {
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void UiTheme::setScaleFactor(int scaleFactor) {
    assign(m_scaleFactor, std::max(1, scaleFactor));
}
void UiTheme::setAtlas(const QString &atlas) {
    assign(m_atlas, atlas);
}
void UiTheme::setOverlayColor(const QColor &color) {
    assign(m_overlayColor, color);
}
void UiTheme::setToastFontSize(int size) {
    assign(m_toastFontSize, size);
}
void UiTheme::setToastTextColor(const QColor &color) {
    assign(m_toastTextColor, color);
}
void UiTheme::setToastSkin(const QString &skin) {
    assign(m_toastSkin, skin);
}
void UiTheme::setToastSkinCentre(const QRectF &centre) {
    assign(m_toastSkinCentre, centre);
}
void UiTheme::setToastHeight(double height) {
    assign(m_toastHeight, height);
}
void UiTheme::setToastPadding(double padding) {
    assign(m_toastPadding, padding);
}
void UiTheme::setButtonFontSize(int size) {
    assign(m_buttonFontSize, size);
}
void UiTheme::setButtonSpacing(double spacing) {
    assign(m_buttonSpacing, spacing);
}
void UiTheme::setCalloutSkin(const QString &skin) {
    assign(m_calloutSkin, skin);
}
void UiTheme::setCalloutSkinCentre(const QRectF &centre) {
    assign(m_calloutSkinCentre, centre);
}
void UiTheme::setCalloutArrowColor(const QColor &color) {
    assign(m_calloutArrowColor, color);
}
void UiTheme::setCalloutOverlayColor(const QColor &color) {
    assign(m_calloutOverlayColor, color);
}

QUrl UiTheme::texture(const QString &name) const {
    if (name.isEmpty())
        return {};
    return QUrl(QStringLiteral("image://atlas/") + m_atlas + QLatin1Char('/') + name);
}

QString UiTheme::rightToLeft(const QString &text) {
    constexpr QChar mark(0x200F);
    QString result;
    result.reserve(text.size() + 1);
    result += mark;
    for (const QChar c : text) {
        result += c;
        if (c == u'\n')
            result += mark;
    }
    return result;
}
