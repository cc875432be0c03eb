#pragma once

#include "elements/dialogs/Panel.h"

#include <QUrl>

class API;
class Analytics;
class AppSettings;
class Bazaar;

// Asks whether the user likes the application (empty item id and type) or the item just
// watched. Yes leads to the store's rating page; no leads to a comment sent to the service.
class LikePanel : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(LikePanelController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(QString question READ question CONSTANT FINAL)
    Q_PROPERTY(bool commentView READ commentView NOTIFY commentViewChanged FINAL)

public:
    // An answer is logged to `analytics` in the group of the type and `clientMarket`.
    LikePanel(const QString &itemid, const QString &type, AppSettings &settings, API &api,
              Bazaar &bazaar, Analytics &analytics, const QString &clientMarket,
              QObject *parent = nullptr);

    static QUrl view();
    // "rate", "_" + type when there is one, "_" + the client market.
    static QString analyticsGroup(const QString &type, const QString &clientMarket);

    QString getItemid() const { return m_itemid; }
    QString question() const { return m_question; }
    bool commentView() const { return m_commentView; }

    // "آره، خیلی".
    Q_INVOKABLE void yesClicked();
    // "نه": the comment form replaces the question.
    Q_INVOKABLE void noClicked();
    // "ثبت نظر" with the input's text.
    Q_INVOKABLE void submitClicked(const QString &text);

Q_SIGNALS:
    void commentViewChanged();
    // The comment was sent.
    void yesDoit();

private:
    void recordAnswer();

    AppSettings &m_settings;
    API &m_api;
    Bazaar &m_bazaar;
    Analytics &m_analytics;
    const QString m_clientMarket;
    QString m_itemid;
    QString m_type;
    QString m_question;
    bool m_commentView = false;
};
