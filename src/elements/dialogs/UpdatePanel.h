#pragma once

#include "elements/dialogs/Panel.h"

#include <QUrl>

// Offers a newer version, or demands it (forced): the answers are yesUpdate() and noUpdate(),
// and the opener acts on them. It never sends close().
class UpdatePanel : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(UpdatePanelController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(bool forceUpdate READ forceUpdate CONSTANT FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString body READ body CONSTANT FINAL)

public:
    explicit UpdatePanel(bool forceUpdate, QObject *parent = nullptr);

    static QUrl view();

    bool forceUpdate() const { return m_forceUpdate; }
    QString title() const;
    QString body() const;

    // "آره، حتما".
    Q_INVOKABLE void updateClicked();
    // "فعلا نه", in the optional form only.
    Q_INVOKABLE void notNowClicked();

Q_SIGNALS:
    void yesUpdate();
    void noUpdate();

protected:
    // The optional form's close button declines; the forced form has none.
    void onBackButton() override;

private:
    bool m_forceUpdate;
};
