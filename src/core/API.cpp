#include "core/API.h"

#include "core/AppSettings.h"
#include "core/Bazaar.h"
#include "core/Database.h"
#include "core/Inflater.h"
#include "core/ItemTraits.h"
#include "core/SettingKeys.h"
#include "extension/HttpReply.h"
#include "platform/Analytics.h"
#include "platform/AndroidUtilities.h"
#include "utils/Base64Encoder.h"
#include "utils/CatalogueId.h"
#include "utils/Configuration.h"
#include "utils/Logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslError>
#include <QSslSocket>
#include <QUrlQuery>

#include <memory>

namespace {

const QString kStatusDownload = ItemTraits::statusName(ItemTraits::Status::download);

constexpr int kStatusUnauthorized = 401;

// Text of a JSON string or number; none for anything else (null, missing, object...).
std::optional<QString> scalarText(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return value.toVariant().toString();
    return std::nullopt;
}

// A setting's text form: strings as they are, numbers and Booleans as their JSON text,
// objects and lists as compact JSON. Null or missing has none: the column is NOT NULL.
std::optional<QString> settingText(const QJsonValue &value) {
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return scalarText(value);
}

// The database stores a null QString as SQL NULL; an empty text must stay an empty text.
QString nonNull(const QString &text) {
    return text.isNull() ? QStringLiteral("") : text;
}

int integerOrZero(const QJsonValue &value) {
    if (value.isDouble())
        return int(value.toInteger());
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : 0;
}

// The address as logged: the device's key and push token stay out of the diagnostic log.
QString loggedAddress(const QUrl &url) {
    QUrlQuery query(url);
    QList<std::pair<QString, QString>> items = query.queryItems(QUrl::FullyEncoded);
    for (auto &[name, value] : items) {
        if (name == u"clientkey" || name == u"notifid")
            value = QStringLiteral("*");
    }
    query.setQueryItems(items);
    QUrl shown = url;
    shown.setQuery(query);
    return shown.toString();
}

QSslConfiguration sslConfiguration() {
    if (!QSslSocket::supportsSsl())
        qCCritical(lcApi) << "no TLS backend is available; every request will fail";
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString caFile = Configuration::instance().value(ConfigKey::CaFile);
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (authorities.isEmpty())
            qCWarning(lcApi) << "no certificate authority in" << caFile;
        ssl.addCaCertificates(authorities);
    }
    return ssl;
}

} // namespace

// An id that is not plain is left out with what it names, and the answer is logged once when it
// is done with; the ids themselves stay out of the log (they may be anything, NUL included).
class API::RefusedIds {
public:
    explicit RefusedIds(QStringView answer)
        : m_answer(answer) {}
    ~RefusedIds() {
        if (m_count > 0)
            qCWarning(lcApi).noquote()
                << m_answer << "answer:" << m_count << "ids that are not plain names were left out";
    }
    RefusedIds(const RefusedIds &) = delete;
    RefusedIds &operator=(const RefusedIds &) = delete;

    bool check(const QString &id) {
        if (CatalogueId::isValid(id))
            return true;
        ++m_count;
        return false;
    }

    // A ";"-joined list of ids without the ones that are not plain.
    QString plainList(const QString &ids) {
        if (ids.isEmpty())
            return ids;
        QStringList kept = ids.split(QLatin1Char(';'));
        const qsizetype before = kept.size();
        kept.removeIf([](const QString &id) { return !CatalogueId::isValid(id); });
        if (kept.size() == before)
            return ids;
        m_count += int(before - kept.size());
        return kept.join(QLatin1Char(';'));
    }

private:
    QStringView m_answer;
    int m_count = 0;
};

API::API(Database &database, Bazaar &bazaar, AppSettings &settings,
         const ServiceConfiguration &config, Analytics &analytics, int runningVersion,
         QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_bazaar(bazaar)
    , m_settings(settings)
    , m_config(config)
    , m_analytics(analytics)
    , m_runningVersion(runningVersion)
    , m_network(new QNetworkAccessManager(this))
    , m_ssl(sslConfiguration()) {}

QString API::encodedClientKey() {
    Base64Encoder encoder;
    encoder.encode(m_bazaar.getUDID());
    return encoder.toString();
}

API::Header API::getUserAuthHeader() {
    Base64Encoder encoder;
    encoder.encode(encodedClientKey() + QLatin1Char(':'));
    return {QByteArrayLiteral("Authorization"), "Basic " + encoder.toString().toLatin1()};
}

API::Header API::getGuestAuthHeader() const {
    Base64Encoder encoder;
    encoder.encode(m_config.GuestClientKey + QLatin1Char(':'));
    return {QByteArrayLiteral("Authorization"), "Basic " + encoder.toString().toLatin1()};
}

QByteArray API::encodeQuery(const Variables &variables) {
    QByteArray query;
    for (const auto &[name, value] : variables) {
        if (!query.isEmpty())
            query += '&';
        query += name.toUtf8().toPercentEncoding() + '=' + value.toUtf8().toPercentEncoding();
    }
    return query;
}

QNetworkRequest API::buildRequest(const QString &action, const Variables &variables,
                                  bool userAuth) {
    QUrl url(m_config.ServerURL + QLatin1Char('/') + action);
    if (!variables.isEmpty())
        url.setQuery(QString::fromLatin1(encodeQuery(variables)), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const Header authorization = userAuth ? getUserAuthHeader() : getGuestAuthHeader();
    request.setRawHeader(authorization.name, authorization.value);
    // Setting this header ourselves stops Qt from inflating bodies; Inflater does it.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("gzip,deflate"));
    // Redirects are followed by hand (HttpReply's rules): the credentials travel with every
    // request, and never to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(TransferTimeoutMs);
    request.setSslConfiguration(m_ssl);
    return request;
}

void API::request(const QString &action, const Variables &variables, Callback successCallback,
                  Callback failureCallback, const QString &requestMethod, bool userAuth,
                  const QVariant &params) {
    send(Exchange{buildRequest(action, variables, userAuth), requestMethod.toLatin1(),
                  std::move(successCallback), std::move(failureCallback), params});
}

void API::send(Exchange exchange) {
    qCInfo(lcApi).noquote() << exchange.method << loggedAddress(exchange.request.url());
    QNetworkReply *reply = m_network->sendCustomRequest(exchange.request, exchange.method);
    auto oversized = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, oversized](qint64 received) {
        if (received > MaxBodySize && !*oversized) {
            *oversized = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::sslErrors, reply, [](const QList<QSslError> &errors) {
        for (const QSslError &error : errors)
            qCWarning(lcApi) << "TLS error:" << error.errorString();
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, oversized, exchange = std::move(exchange)]() mutable {
                complete(reply, *oversized, exchange);
            });
}

void API::complete(QNetworkReply *reply, bool oversized, Exchange &exchange) {
    reply->deleteLater();
    const QString address = loggedAddress(reply->url());
    const int status = HttpReply::status(*reply);
    if (const auto target = HttpReply::redirectTarget(*reply);
        target && reply->error() == QNetworkReply::NoError) {
        const auto next = HttpReply::redirected(exchange.request, *target);
        if (next && ++exchange.redirects <= HttpReply::MaxRedirects) {
            exchange.request = *next;
            send(std::move(exchange));
        } else {
            qCWarning(lcApi).noquote() << "failed:" << address << "redirect to"
                                       << loggedAddress(*target) << "not followed";
            failed(exchange, std::nullopt);
        }
        return;
    }
    const Inflater::Result decoded =
        Inflater::decode(reply->rawHeader("Content-Encoding"), reply->readAll(), MaxBodySize);
    if (HttpReply::succeeded(*reply) && !oversized && decoded.body) {
        // By size only: a whole answer floods the console and may carry what the device sent.
        qCInfo(lcApi).noquote() << status << address << decoded.body->size() << "bytes";
        const Data data = parseBody(*decoded.body);
        if (exchange.successCallback)
            exchange.successCallback(data, exchange.params);
        return;
    }

    if (status == kStatusUnauthorized && exchange.unauthorized && !oversized) {
        qCInfo(lcApi).noquote() << status << address << "not authorised";
        exchange.unauthorized();
        return;
    }
    if (oversized)
        qCWarning(lcApi).noquote() << "failed:" << address << "answer above the size limit";
    else if (!decoded.body)
        qCWarning(lcApi).noquote() << "failed:" << address << Inflater::describe(decoded.failure);
    else
        qCWarning(lcApi).noquote() << "failed:" << address << "status" << status << reply->error()
                                   << decoded.body->size() << "bytes";
    failed(exchange, decoded.body ? parseBody(*decoded.body) : std::nullopt);
}

void API::failed(const Exchange &exchange, const Data &data) {
    Q_EMIT noInternet();
    if (exchange.failureCallback)
        exchange.failureCallback(data, exchange.params);
}

API::Data API::parseBody(const QByteArray &body) {
    if (body.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcApi) << "answer is not JSON:" << error.errorString() << "at" << error.offset;
        return std::nullopt;
    }
    if (document.isArray())
        return QJsonValue(document.array());
    return QJsonValue(document.object());
}

void API::failure(const Data &data, const QVariant &) {
    if (data && data->isObject()) {
        if (const auto message = scalarText(data->toObject().value(u"message")))
            qCWarning(lcApi).noquote() << "service error:" << *message;
    }
}

void API::login() {
    m_analytics.logEvent(QStringLiteral("login"));
    const QString clientKey = encodedClientKey();
    const QString notifid =
        m_database.settingValue(QLatin1String(SettingKey::NotifId)).value_or(QString());
    const int version = m_runningVersion;
    AndroidUtilities &android = AndroidUtilities::instance();
    const int sdkVersion = android.systemSupported() ? android.apiLevel() : 0;
    request(
        QStringLiteral("users/login"),
        {{QStringLiteral("clientkey"), clientKey},
         {QStringLiteral("agegroup"), QStringLiteral("0")},
         {QStringLiteral("notifid"), notifid},
         {QStringLiteral("clienttype"), QStringLiteral("android")},
         {QStringLiteral("clientversion"), QString::number(version)},
         {QStringLiteral("sdkversion"), QString::number(sdkVersion)},
         {QStringLiteral("clientmarket"), m_config.ClientMarket}},
        [this](const Data &data, const QVariant &params) { handleLoginAnswer(data, params); },
        [this](const Data &data, const QVariant &params) {
            failure(data, params);
            Q_EMIT loginFailure();
        },
        QStringLiteral("GET"), false, QVariant());
}

void API::handleLoginAnswer(const Data &data, const QVariant &) {
    // The home screen waits for one outcome: an answer it cannot use ends the login as a
    // failure, so it builds the home page from what is stored.
    if (!data || !data->isObject()) {
        qCWarning(lcApi) << "login answer is not an object; the stored catalogue stays";
        Q_EMIT loginFailure();
        return;
    }
    if (!m_database.begin()) {
        qCWarning(lcApi) << "cannot begin storing the login answer";
        Q_EMIT loginFailure();
        return;
    }
    const Stored stored = storeLogin(data->toObject());
    if (stored == Stored::Failed) {
        // Nothing half-stored: a write that failed undoes the whole answer (unless SQLite has
        // already done so after an I/O error).
        if (m_database.inTransaction())
            m_database.rollback();
        qCWarning(lcApi) << "login answer could not be stored; the stored catalogue stays";
        Q_EMIT loginFailure();
        return;
    }
    // The outcome is announced once the answer is on disk: the home screen must never show a
    // catalogue that a failed commit (a full disk) has not kept.
    if (!m_database.commit()) {
        // A failed commit may have ended the transaction itself (SQLite does on some I/O
        // errors); one still open is undone here.
        if (m_database.inTransaction())
            m_database.rollback();
        qCWarning(lcApi) << "login answer could not be committed; the stored catalogue stays";
        Q_EMIT loginFailure();
        return;
    }
    if (stored == Stored::ForceUpdate)
        Q_EMIT forceUpdate();
    else
        Q_EMIT loginSuccess();
}

API::Stored API::storeLogin(const QJsonObject &answer) {
    if (answer.contains(u"update")) {
        bool forceUpdate = false;
        if (!storeUpdate(answer.value(u"update"), &forceUpdate))
            return Stored::Failed;
        if (forceUpdate)
            return Stored::ForceUpdate;
    }
    if (answer.contains(u"charts") && !storeCharts(answer.value(u"charts")))
        return Stored::Failed;
    if (answer.contains(u"lastlogintime")) {
        if (const auto lastLogin = scalarText(answer.value(u"lastlogintime"))) {
            m_settings.setNow(AppSettings::serverTimeFrom(*lastLogin));
            if (!m_database.addSetting(QLatin1String(SettingKey::LastLoginTime),
                                       nonNull(*lastLogin)))
                return Stored::Failed;
        } else {
            qCWarning(lcApi) << "login answer: lastlogintime is not a text";
        }
    }
    return Stored::Catalogue;
}

bool API::storeUpdate(const QJsonValue &update, bool *forceUpdate) {
    if (!update.isObject()) {
        qCWarning(lcApi) << "login answer: update is not an object";
        return true;
    }
    const QJsonObject members = update.toObject();
    int version = 0;
    bool forced = false;
    for (auto it = members.begin(); it != members.end(); ++it) {
        // The device's identity and the file's own version are the application's to write.
        if (it.key() == QLatin1String(SettingKey::ClientKey) ||
            it.key() == QLatin1String(SettingKey::DbVersion)) {
            qCWarning(lcApi) << "login answer: update member" << it.key()
                             << "names a setting of the device's own; it is not stored";
            continue;
        }
        const auto text = settingText(it.value());
        if (!text) {
            qCWarning(lcApi) << "login answer: update member" << it.key() << "has no value";
            continue;
        }
        if (!m_database.addSetting(it.key(), nonNull(*text)))
            return false;
        if (it.key() == QLatin1String(SettingKey::Version))
            version = integerOrZero(it.value());
        else if (it.key() == QLatin1String(SettingKey::ForceUpdate))
            forced = *text == u"true";
    }
    *forceUpdate = forced && version > m_runningVersion;
    return true;
}

bool API::storeCharts(const QJsonValue &charts) {
    if (!charts.isArray()) {
        qCWarning(lcApi) << "login answer: charts is not a list; the home page stays";
        return true;
    }
    QStringList homepage;
    RefusedIds refused(u"login");
    for (const QJsonValue &entry : charts.toArray()) {
        const QJsonObject chart = entry.toObject();
        for (const QJsonValue &item : chart.value(u"items").toArray()) {
            if (!storeItem(item, refused))
                return false;
        }
        const auto chartid = scalarText(chart.value(u"chartid"));
        const auto name = scalarText(chart.value(u"name"));
        const auto items = scalarText(chart.value(u"itemsStr"));
        if (!chartid || chartid->isEmpty() || !name || !items) {
            qCWarning(lcApi)
                << "login answer: a chart without chartid, name or itemsStr is left out";
            continue;
        }
        if (!refused.check(*chartid))
            continue;
        if (!m_database.addChart(*chartid, nonNull(*name), nonNull(refused.plainList(*items))))
            return false;
        homepage.append(*chartid);
    }
    return m_database.addSetting(QLatin1String(SettingKey::HomePage),
                                 nonNull(homepage.join(QLatin1Char(';'))));
}

bool API::storeItem(const QJsonValue &value, RefusedIds &refused) {
    const QJsonObject item = value.toObject();
    const auto itemid = scalarText(item.value(u"itemid"));
    const auto name = scalarText(item.value(u"name"));
    const auto type = scalarText(item.value(u"type"));
    const auto selltype = scalarText(item.value(u"selltype"));
    // Bad content degrades silently: an item the table cannot hold is left out, and the
    // screens show only the ids whose item is stored.
    if (!itemid || itemid->isEmpty() || !name || !type || !selltype) {
        qCWarning(lcApi) << "an item without itemid, name, type or selltype is left out";
        return true;
    }
    if (!refused.check(*itemid))
        return true;
    return m_database.addItem(*itemid, nonNull(*name), item.value(u"price").toVariant(),
                              nonNull(*type), nonNull(*selltype),
                              item.value(u"installcount").toVariant(),
                              item.value(u"avgrate").toVariant(), kStatusDownload,
                              item.value(u"creationtime").toVariant());
}

void API::itemInfo(const QString &itemid) {
    request(
        QStringLiteral("items/info"), {{QStringLiteral("itemid"), itemid}},
        [this](const Data &data, const QVariant &params) { handleItemInfoAnswer(data, params); },
        [this](const Data &data, const QVariant &params) { failure(data, params); },
        QStringLiteral("GET"), true, QVariantMap{{QStringLiteral("itemid"), itemid}});
}

void API::handleItemInfoAnswer(const Data &data, const QVariant &params) {
    const QString itemid = params.toMap().value(QStringLiteral("itemid")).toString();
    const QJsonObject info = data ? data->toObject() : QJsonObject();
    RefusedIds refused(u"item-info");
    if (info.contains(u"creationtime") && refused.check(itemid)) {
        const auto text = [&info](const char *member) {
            return scalarText(info.value(QLatin1String(member))).value_or(QString());
        };
        if (!m_database.addItemInfo(itemid, text("description"), text("developer"),
                                    info.value(u"creationtime").toVariant(),
                                    info.value(u"modificationtime").toVariant(),
                                    info.value(u"filesize").toVariant(), text("tag"),
                                    text("copyright"), info.value(u"offerrate").toVariant()))
            qCWarning(lcApi) << "item details could not be stored for" << itemid;
    }
    Q_EMIT itemInfoSuccess(itemid);
}

void API::getChart(const QString &chartid) {
    request(
        QStringLiteral("charts/get"),
        {{QStringLiteral("chartid"), chartid},
         {QStringLiteral("offset"), QStringLiteral("0")},
         {QStringLiteral("limit"), QStringLiteral("10000")}},
        [this](const Data &data, const QVariant &params) { handleChartAnswer(data, params); },
        [this](const Data &data, const QVariant &params) { failure(data, params); },
        QStringLiteral("GET"), true, QVariant());
}

void API::handleChartAnswer(const Data &data, const QVariant &) {
    if (!data)
        return;
    // Only a list of items is a chart answer; anything else is treated like no answer.
    if (!data->isArray()) {
        qCWarning(lcApi) << "chart answer is not a list";
        return;
    }
    if (!m_database.begin()) {
        qCWarning(lcApi) << "cannot begin storing the chart answer";
        return;
    }
    RefusedIds refused(u"chart");
    for (const QJsonValue &item : data->toArray()) {
        if (!storeItem(item, refused)) {
            m_database.rollback();
            qCWarning(lcApi) << "chart answer could not be stored";
            return;
        }
    }
    if (!m_database.commit()) {
        if (m_database.inTransaction())
            m_database.rollback();
        qCWarning(lcApi) << "chart answer could not be committed";
        return;
    }
    Q_EMIT chartSuccess();
}

void API::comment(const QString &itemid, const QString &text) {
    request(
        QStringLiteral("comments/add"),
        {{QStringLiteral("itemid"), itemid}, {QStringLiteral("text"), text}}, nullptr,
        [this](const Data &data, const QVariant &params) { failure(data, params); },
        QStringLiteral("GET"), true, QVariant());
}

void API::setToken(const QString &notifid) {
    Exchange exchange{buildRequest(QStringLiteral("users/settoken"),
                                   {{QStringLiteral("clientkey"), encodedClientKey()},
                                    {QStringLiteral("notifid"), notifid}},
                                   true),
                      QByteArrayLiteral("GET"), nullptr,
                      [this](const Data &data, const QVariant &params) { failure(data, params); },
                      QVariant()};
    // A device the service has not seen log in is refused; that says nothing of the network.
    exchange.unauthorized = [this, notifid] { Q_EMIT tokenUnauthorized(notifid); };
    send(std::move(exchange));
}
