#pragma once

#include "elements/dialogs/Panel.h"

#include <QStringList>
#include <QUrl>

class Analytics;
class AppSettings;
class AssetManager;

// Invites the user to the product's Instagram page with one of five sentences, drawn afresh at
// every opening.
class InstagramPanel : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(InstagramPanelController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(QString message READ message CONSTANT FINAL)
    Q_PROPERTY(bool animated READ animated CONSTANT FINAL)
    Q_PROPERTY(QList<QUrl> iconFrames READ iconFrames CONSTANT FINAL)

public:
    // The button opens the page at `instagram` and is logged to `analytics`; `assets` holds the
    // animated icon.
    InstagramPanel(AppSettings &settings, const QString &instagram, Analytics &analytics,
                   const AssetManager &assets, QObject *parent = nullptr);

    static QUrl view();
    static QStringList messages();

    QString message() const { return m_message; }
    bool animated() const { return m_animated; }
    QList<QUrl> iconFrames() const;

    // "برو به اینستاگرام پلورین".
    Q_INVOKABLE void goClicked();

private:
    AppSettings &m_settings;
    const QString m_instagram;
    Analytics &m_analytics;
    const AssetManager &m_assets;
    QString m_message;
    bool m_animated;
};
