#pragma once

#include "core/ServiceConfiguration.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QSslConfiguration>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class Analytics;
class AppSettings;
class Bazaar;
class Database;
class QNetworkAccessManager;
class QNetworkReply;

// The client of the web service: HTTPS GET below the configuration's ServerURL with Basic
// authentication as the guest or as the device, JSON answers. Outcomes are announced as signals
// named after their events; every failed request first announces noInternet().
//
// The signals carry the names of their events; the response handlers are named apart
// (handle...Answer), so a connection names a signal without qOverload<>.
class API : public QObject {
    Q_OBJECT
public:
    // A parsed JSON body (an object or a list), or none when the body was empty or not JSON.
    using Data = std::optional<QJsonValue>;
    using Callback = std::function<void(const Data &data, const QVariant &params)>;
    using Variables = QList<std::pair<QString, QString>>;

    struct Header {
        QByteArray name;
        QByteArray value;
    };

    // Neither a raw nor a decoded body may exceed this.
    static constexpr qsizetype MaxBodySize = 32 * 1024 * 1024;
    // Inactivity limit of a transfer, after which it fails like a broken connection.
    static constexpr int TransferTimeoutMs = 30000;

    // runningVersion is the version code sent at login and compared with a release's; a login
    // hands the server's time to `settings` and is logged to `analytics`.
    API(Database &database, Bazaar &bazaar, AppSettings &settings,
        const ServiceConfiguration &config, Analytics &analytics, int runningVersion,
        QObject *parent = nullptr);

    Header getUserAuthHeader();
    Header getGuestAuthHeader() const;

    void login();
    void itemInfo(const QString &itemid);
    void getChart(const QString &chartid);
    void comment(const QString &itemid, const QString &text);
    void setToken(const QString &notifid);

    // Response handlers, each run by its request's success callback.
    void handleLoginAnswer(const Data &data, const QVariant &params);
    void handleItemInfoAnswer(const Data &data, const QVariant &params);
    void handleChartAnswer(const Data &data, const QVariant &params);
    // The generic failure callback: logs the "message" of an error body.
    void failure(const Data &data, const QVariant &params);

    // The request as it is sent: address with its query, headers, TLS and transfer settings.
    QNetworkRequest buildRequest(const QString &action, const Variables &variables, bool userAuth);
    // name=value pairs joined by "&", each side percent-encoded as UTF-8.
    static QByteArray encodeQuery(const Variables &variables);
    // The parsed body, or none (a parse error is logged).
    static Data parseBody(const QByteArray &body);

Q_SIGNALS:
    // A request failed, before its failure callback runs.
    void noInternet();
    // The outcomes of a login, exactly one per login.
    void loginSuccess();
    void loginFailure();
    void forceUpdate();
    void chartSuccess();
    // An item-info answer has been handled (stored, or found unusable).
    void itemInfoSuccess(const QString &itemid);
    // The service refused a push token as from a device it does not know (401): it has not
    // seen this device log in yet. Announced instead of noInternet().
    void tokenUnauthorized(const QString &notifid);

private:
    enum class Stored { Catalogue, ForceUpdate, Failed };

    // The ids of one answer that are not plain catalogue ids.
    class RefusedIds;

    void request(const QString &action, const Variables &variables, Callback successCallback,
                 Callback failureCallback, const QString &requestMethod, bool userAuth,
                 const QVariant &params);
    struct Exchange {
        QNetworkRequest request;
        QByteArray method;
        Callback successCallback;
        Callback failureCallback;
        QVariant params;
        int redirects = 0;
        // Run instead of the failure path when the answer is 401, if set.
        std::function<void()> unauthorized = nullptr;
    };
    void send(Exchange exchange);
    void complete(QNetworkReply *reply, bool oversized, Exchange &exchange);
    // The failure path: NO_INTERNET, then the failure callback with the parsed error body.
    void failed(const Exchange &exchange, const Data &data);
    QString encodedClientKey();
    Stored storeLogin(const QJsonObject &answer);
    bool storeUpdate(const QJsonValue &update, bool *forceUpdate);
    bool storeCharts(const QJsonValue &charts);
    // Stores one catalogue item object; false only when a well-formed item cannot be written.
    bool storeItem(const QJsonValue &item, RefusedIds &refused);

    Database &m_database;
    Bazaar &m_bazaar;
    AppSettings &m_settings;
    const ServiceConfiguration m_config;
    Analytics &m_analytics;
    int m_runningVersion;
    QNetworkAccessManager *m_network;
    QSslConfiguration m_ssl;
};
