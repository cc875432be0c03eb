#pragma once

#include "elements/dialogs/Panel.h"

#include <QString>
#include <QUrl>

class API;
class Database;

// The service or the content host could not be reached. Closable after a failed request or
// download; blocking, with a retry, while no home page is stored. The retry keeps the notice
// up and says it is trying until the login's outcome rebuilds the home screen; a blocking
// notice shown again after it says the retry failed.
class NoInternetPanel : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(NoInternetPanelController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(bool canClose READ closable CONSTANT FINAL)
    Q_PROPERTY(Retry retry READ retry NOTIFY retryChanged FINAL)
    Q_PROPERTY(QString retryStatus READ retryStatus NOTIFY retryChanged FINAL)

public:
    enum class Retry { Offered, Trying, Failed };
    Q_ENUM(Retry)

    NoInternetPanel(bool canClose, Database &db, API &api, QObject *parent = nullptr);

    static QUrl view();

    bool closable() const { return m_canClose; }
    Retry retry() const { return m_retry; }
    // What the notice says of the retry: nothing until one is made.
    QString retryStatus() const;

    // "بررسی مجدد": a new login while still no home page is stored; one at a time.
    Q_INVOKABLE void retryClicked();
    // This notice follows a retry whose login left still no home page.
    void showRetryFailed();

Q_SIGNALS:
    void retryChanged();
    // A retry's login has been asked for.
    void retrying();

private:
    void setRetry(Retry retry);

    bool m_canClose;
    Database &m_db;
    API &m_api;
    Retry m_retry = Retry::Offered;
};
