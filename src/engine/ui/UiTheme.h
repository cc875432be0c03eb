#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The kit's look that its own views (pop-up overlay, toast, callout, 9-slice skins) cannot know
// by themselves: the texture set's scale factor and atlas, the default modal overlay, the toast
// look, the quiet buttons' label size and icon gap, and the callouts' skin, arrow colour and
// overlay. The application fills it once at start; the defaults suit a 1x set.
class UiTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int scaleFactor READ scaleFactor WRITE setScaleFactor NOTIFY changed FINAL)
    Q_PROPERTY(QString atlas READ atlas WRITE setAtlas NOTIFY changed FINAL)
    Q_PROPERTY(QColor overlayColor READ overlayColor WRITE setOverlayColor NOTIFY changed FINAL)
    Q_PROPERTY(int toastFontSize READ toastFontSize WRITE setToastFontSize NOTIFY changed FINAL)
    Q_PROPERTY(
        QColor toastTextColor READ toastTextColor WRITE setToastTextColor NOTIFY changed FINAL)
    Q_PROPERTY(QString toastSkin READ toastSkin WRITE setToastSkin NOTIFY changed FINAL)
    Q_PROPERTY(
        QRectF toastSkinCentre READ toastSkinCentre WRITE setToastSkinCentre NOTIFY changed FINAL)
    Q_PROPERTY(double toastHeight READ toastHeight WRITE setToastHeight NOTIFY changed FINAL)
    Q_PROPERTY(double toastPadding READ toastPadding WRITE setToastPadding NOTIFY changed FINAL)
    Q_PROPERTY(int buttonFontSize READ buttonFontSize WRITE setButtonFontSize NOTIFY changed FINAL)
    Q_PROPERTY(double buttonSpacing READ buttonSpacing WRITE setButtonSpacing NOTIFY changed FINAL)
    Q_PROPERTY(QString calloutSkin READ calloutSkin WRITE setCalloutSkin NOTIFY changed FINAL)
    Q_PROPERTY(QRectF calloutSkinCentre READ calloutSkinCentre WRITE setCalloutSkinCentre NOTIFY
                   changed FINAL)
    Q_PROPERTY(QColor calloutArrowColor READ calloutArrowColor WRITE setCalloutArrowColor NOTIFY
                   changed FINAL)
    Q_PROPERTY(QColor calloutOverlayColor READ calloutOverlayColor WRITE setCalloutOverlayColor
                   NOTIFY changed FINAL)

public:
    static UiTheme *instance();
    static UiTheme *create(QQmlEngine *, QJSEngine *);

    int scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(int scaleFactor);
    QString atlas() const { return m_atlas; }
    void setAtlas(const QString &atlas);
    QColor overlayColor() const { return m_overlayColor; }
    void setOverlayColor(const QColor &color);
    int toastFontSize() const { return m_toastFontSize; }
    void setToastFontSize(int size);
    QColor toastTextColor() const { return m_toastTextColor; }
    void setToastTextColor(const QColor &color);
    QString toastSkin() const { return m_toastSkin; }
    void setToastSkin(const QString &skin);
    QRectF toastSkinCentre() const { return m_toastSkinCentre; }
    void setToastSkinCentre(const QRectF &centre);
    double toastHeight() const { return m_toastHeight; }
    void setToastHeight(double height);
    double toastPadding() const { return m_toastPadding; }
    void setToastPadding(double padding);
    int buttonFontSize() const { return m_buttonFontSize; }
    void setButtonFontSize(int size);
    // Between a button's icon and its label.
    double buttonSpacing() const { return m_buttonSpacing; }
    void setButtonSpacing(double spacing);
    // No skin: the callout's content draws its own background.
    QString calloutSkin() const { return m_calloutSkin; }
    void setCalloutSkin(const QString &skin);
    QRectF calloutSkinCentre() const { return m_calloutSkinCentre; }
    void setCalloutSkinCentre(const QRectF &centre);
    QColor calloutArrowColor() const { return m_calloutArrowColor; }
    void setCalloutArrowColor(const QColor &color);
    QColor calloutOverlayColor() const { return m_calloutOverlayColor; }
    void setCalloutOverlayColor(const QColor &color);

    // The address of a texture of the theme's atlas, for Image and BorderImage sources.
    Q_INVOKABLE QUrl texture(const QString &name) const;
    // `text` with every paragraph opened by a right-to-left mark, so that the bidi algorithm
    // makes it a right-to-left paragraph even when it starts with digits or a Latin word.
    Q_INVOKABLE static QString rightToLeft(const QString &text);

Q_SIGNALS:
    void changed();

private:
    UiTheme() = default;
    template <typename T>
    void assign(T &field, const T &value);

    int m_scaleFactor = 1;
    QString m_atlas = QStringLiteral("asset");
    QColor m_overlayColor = QColor(0, 0, 0, 77);
    int m_toastFontSize = 11;
    QColor m_toastTextColor = Qt::white;
    QString m_toastSkin;
    QRectF m_toastSkinCentre;
    double m_toastHeight = 24;
    double m_toastPadding = 10;
    int m_buttonFontSize = 15;
    double m_buttonSpacing = 6;
    QString m_calloutSkin;
    QRectF m_calloutSkinCentre;
    QColor m_calloutArrowColor = QColor(0xFF, 0xFF, 0xFF);
    QColor m_calloutOverlayColor = QColor(0, 0, 0, 77);
};
