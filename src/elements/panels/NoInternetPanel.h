#pragma once

#include "elements/panels/Panel.h"

#include <QUrl>

class API;
class Database;

// The service or the content host could not be reached. Closable after a failed request or
// download; blocking, with a retry, while no home page is stored.
class NoInternetPanel : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(NoInternetPanelController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(bool canClose READ closable CONSTANT FINAL)

public:
    NoInternetPanel(bool canClose, Database &db, API &api, QObject *parent = nullptr);

    static QUrl view();

    bool closable() const { return m_canClose; }

    // "بررسی مجدد": a new login while still no home page is stored.
    Q_INVOKABLE void retryClicked();

private:
    bool m_canClose;
    Database &m_db;
    API &m_api;
};
