#include "DevService.h"

#include "BasicCredentials.h"
#include "BodyCompression.h"
#include "FileResponder.h"

#include "utils/CatalogueId.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <httplib.h>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The query is read from the raw request target: a value keeps every "=" after the first one
// and a "+" stays a "+", so Base64 values arrive as sent; percent escapes decode as UTF-8.
QUrlQuery query(const httplib::Request &request) {
    const std::string &target = request.target;
    const auto question = target.find('?');
    return QUrlQuery(
        question == std::string::npos ? QString() : QString::fromUtf8(target.substr(question + 1)));
}

QString parameter(const httplib::Request &request, const char *name) {
    return query(request).queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
}

bool hasParameter(const httplib::Request &request, const char *name) {
    return query(request).hasQueryItem(QLatin1String(name));
}

void sendJson(const httplib::Request &request, httplib::Response &response, int status,
              const QJsonDocument &document) {
    const BodyCompression compressed = BodyCompression::forRequest(
        QByteArray::fromStdString(request.get_header_value("Accept-Encoding")),
        document.toJson(QJsonDocument::Compact));
    response.status = status;
    if (!compressed.encoding.isEmpty())
        response.set_header("Content-Encoding", compressed.encoding.toStdString());
    response.set_header("Vary", "Accept-Encoding");
    // A sized body is written as it is: the library neither compresses it again nor cuts it
    // into ranges.
    auto body = std::make_shared<QByteArray>(compressed.body);
    response.set_content_provider(static_cast<size_t>(body->size()),
                                  "application/json; charset=utf-8",
                                  [body](size_t offset, size_t length, httplib::DataSink &sink) {
                                      return sink.write(body->constData() + offset, length);
                                  });
}

void sendError(const httplib::Request &request, httplib::Response &response, int status,
               const QString &message) {
    sendJson(request, response, status, QJsonDocument(QJsonObject{{u"message"_s, message}}));
}

void refuse(const httplib::Request &request, httplib::Response &response) {
    response.set_header("WWW-Authenticate", "Basic realm=\"pelorin\"");
    sendError(request, response, 401, u"authentication required"_s);
}

std::optional<BasicCredentials> credentials(const httplib::Request &request) {
    return BasicCredentials::parse(
        QByteArray::fromStdString(request.get_header_value("Authorization")));
}

// Stands for a device in the records without writing its key.
QString deviceTag(const QByteArray &user) {
    return QString::fromLatin1(
        QCryptographicHash::hash(user, QCryptographicHash::Sha256).toHex().left(12));
}

std::optional<qsizetype> count(const httplib::Request &request, const char *name) {
    bool ok = false;
    const qlonglong value = parameter(request, name).toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return static_cast<qsizetype>(qMin<qlonglong>(value, 1000000));
}

// The fault a request names for itself (header or query), for tests of one exchange.
std::optional<FaultMode> requestFault(const httplib::Request &request, const FaultMode &fallback) {
    const QString text = request.has_header("X-Pelorin-Fault")
                             ? QString::fromStdString(request.get_header_value("X-Pelorin-Fault"))
                             : parameter(request, "fault");
    if (text.isEmpty())
        return fallback;
    return FaultMode::parse(text);
}

} // namespace

DevService::DevService(ServiceSettings settings, Catalogue catalogue)
    : m_settings(std::move(settings))
    , m_catalogue(std::move(catalogue))
    , m_packageFault(FaultMode::parse(m_settings.faults).value_or(FaultMode{})) {}

DevService::~DevService() = default;

int DevService::bind(QString *error) {
    if (!m_log.open(m_settings.logFile)) {
        *error = u"cannot write the log file "_s + m_settings.logFile;
        return 0;
    }
    m_server = std::make_unique<httplib::SSLServer>(m_settings.certFile.toLocal8Bit().constData(),
                                                    m_settings.keyFile.toLocal8Bit().constData());
    if (!m_server->is_valid()) {
        *error = u"cannot load the certificate "_s + m_settings.certFile + u" or its key"_s;
        return 0;
    }
    // The library's default adds SO_REUSEPORT, which would let a second service share the
    // port silently; SO_REUSEADDR alone still allows a quick restart.
    m_server->set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    route();
    const char *host = "127.0.0.1";
    if (m_settings.port == 0) {
        const int port = m_server->bind_to_any_port(host);
        if (port <= 0)
            *error = u"cannot bind a port on 127.0.0.1"_s;
        return qMax(port, 0);
    }
    if (!m_server->bind_to_port(host, m_settings.port)) {
        *error = u"cannot bind 127.0.0.1:"_s + QString::number(m_settings.port);
        return 0;
    }
    return m_settings.port;
}

bool DevService::serve() {
    return m_server->listen_after_bind();
}

void DevService::stop() {
    m_server->stop();
}

void DevService::route() {
    // The library would apply a request's Range by itself; this service answers ranges on its
    // own terms (416 past the end, and the faults that break them), so it takes them over.
    m_server->set_pre_routing_handler([](const httplib::Request &request, httplib::Response &) {
        const_cast<httplib::Request &>(request).ranges.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_server->set_logger(
        [this](const httplib::Request &request, const httplib::Response &response) {
            if (answerDelay(request) == 0)
                logAnswer(request, response);
        });
    m_server->set_exception_handler(
        [](const httplib::Request &request, httplib::Response &response, std::exception_ptr) {
            sendError(request, response, 500, u"internal error"_s);
        });

    const auto endpoint =
        [this](void (DevService::*handler)(const httplib::Request &, httplib::Response &)) {
            return [this, handler](const httplib::Request &request, httplib::Response &response) {
                const auto fault = requestFault(request, FaultMode{});
                if (!fault) {
                    sendError(request, response, 400, u"unknown fault mode"_s);
                    return;
                }
                if (fault->kind == FaultMode::Kind::Status) {
                    sendError(request, response, fault->status, u"fault"_s);
                    return;
                }
                (this->*handler)(request, response);
                // The answer is decided (and logged as such); only its delivery waits.
                if (const int delay = answerDelay(request); delay > 0) {
                    logAnswer(request, response);
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                }
            };
        };
    m_server->Get("/api/users/login", endpoint(&DevService::login));
    m_server->Get("/api/users/settoken", endpoint(&DevService::setToken));
    m_server->Get("/api/items/info", endpoint(&DevService::itemInfo));
    m_server->Get("/api/charts/get", endpoint(&DevService::chart));
    m_server->Get("/api/comments/add", endpoint(&DevService::comment));
    m_server->Get(R"(/items/[1-3]x/[^/]+)",
                  [this](const httplib::Request &request, httplib::Response &response) {
                      package(request, response);
                  });
    m_server->Get(R"(/img/[^/]+)",
                  [this](const httplib::Request &request, httplib::Response &response) {
                      image(request, response, u"img"_s);
                  });
    m_server->Get(R"(/slides/[^/]+)",
                  [this](const httplib::Request &request, httplib::Response &response) {
                      image(request, response, u"slides"_s);
                  });
}

int DevService::answerDelay(const httplib::Request &request) const {
    return m_settings.answerDelays.value(QString::fromStdString(request.path));
}

void DevService::logAnswer(const httplib::Request &request, const httplib::Response &response) {
    m_log.write(QString::fromStdString(request.method), QString::fromStdString(request.path),
                response.status, static_cast<qint64>(response.content_length_));
}

qint64 DevService::now() const {
    return m_settings.fixedNow.value_or(QDateTime::currentSecsSinceEpoch());
}

bool DevService::checkUser(const httplib::Request &request, httplib::Response &response,
                           QByteArray *user) {
    const auto given = credentials(request);
    bool known = false;
    if (given && given->password.isEmpty()) {
        const std::lock_guard lock(m_mutex);
        known = m_devices.contains(given->user);
    }
    if (!known) {
        refuse(request, response);
        return false;
    }
    *user = given->user;
    return true;
}

void DevService::record(const QString &fileName, QJsonObject entry) {
    entry.insert(u"time"_s, now());
    const std::lock_guard lock(m_mutex);
    QFile file(QDir(m_settings.recordDir).filePath(fileName));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}

void DevService::login(const httplib::Request &request, httplib::Response &response) {
    const auto given = credentials(request);
    if (!given || given->user != m_settings.guestKey.toLatin1() || !given->password.isEmpty()) {
        refuse(request, response);
        return;
    }
    const QByteArray clientKey = parameter(request, "clientkey").toLatin1();
    const auto decoded =
        QByteArray::fromBase64Encoding(clientKey, QByteArray::AbortOnBase64DecodingErrors);
    if (clientKey.isEmpty() || !decoded || decoded.decoded.isEmpty()) {
        sendError(request, response, 400, u"clientkey must be a Base64 client key"_s);
        return;
    }
    const qint64 time = now();
    qint64 previous = time;
    {
        const std::lock_guard lock(m_mutex);
        previous = m_devices.value(clientKey, time);
        m_devices.insert(clientKey, time);
    }
    record(u"logins.jsonl"_s, QJsonObject{{u"device"_s, deviceTag(clientKey)},
                                          {u"agegroup"_s, parameter(request, "agegroup")},
                                          {u"clienttype"_s, parameter(request, "clienttype")},
                                          {u"clientversion"_s, parameter(request, "clientversion")},
                                          {u"sdkversion"_s, parameter(request, "sdkversion")},
                                          {u"clientmarket"_s, parameter(request, "clientmarket")},
                                          {u"notifid"_s, parameter(request, "notifid")}});
    sendJson(request, response, 200, QJsonDocument(m_catalogue.loginAnswer(time, previous)));
}

void DevService::setToken(const httplib::Request &request, httplib::Response &response) {
    QByteArray user;
    if (!checkUser(request, response, &user))
        return;
    if (!hasParameter(request, "notifid") || !hasParameter(request, "clientkey")) {
        sendError(request, response, 400, u"clientkey and notifid are needed"_s);
        return;
    }
    if (parameter(request, "clientkey").toLatin1() != user) {
        sendError(request, response, 403, u"clientkey is not the authenticated device"_s);
        return;
    }
    record(u"tokens.jsonl"_s, QJsonObject{{u"device"_s, deviceTag(user)},
                                          {u"notifid"_s, parameter(request, "notifid")}});
    sendJson(request, response, 200, QJsonDocument(QJsonObject{{u"result"_s, u"ok"_s}}));
}

void DevService::itemInfo(const httplib::Request &request, httplib::Response &response) {
    QByteArray user;
    if (!checkUser(request, response, &user))
        return;
    const auto info = m_catalogue.itemInfo(parameter(request, "itemid"), now());
    if (!info) {
        sendError(request, response, 404, u"unknown item"_s);
        return;
    }
    sendJson(request, response, 200, QJsonDocument(*info));
}

void DevService::chart(const httplib::Request &request, httplib::Response &response) {
    QByteArray user;
    if (!checkUser(request, response, &user))
        return;
    const auto offset = count(request, "offset");
    const auto limit = count(request, "limit");
    if (!offset || !limit) {
        sendError(request, response, 400, u"offset and limit must be non-negative numbers"_s);
        return;
    }
    const auto items =
        m_catalogue.chartItems(parameter(request, "chartid"), *offset, *limit, now());
    if (!items) {
        sendError(request, response, 404, u"unknown chart"_s);
        return;
    }
    sendJson(request, response, 200, QJsonDocument(*items));
}

void DevService::comment(const httplib::Request &request, httplib::Response &response) {
    QByteArray user;
    if (!checkUser(request, response, &user))
        return;
    const QString itemid = parameter(request, "itemid");
    const QString text = parameter(request, "text");
    if (!hasParameter(request, "itemid") || (!itemid.isEmpty() && !m_catalogue.hasItem(itemid))) {
        sendError(request, response, 404, u"unknown item"_s);
        return;
    }
    if (text.trimmed().isEmpty()) {
        sendError(request, response, 400, u"text is empty"_s);
        return;
    }
    record(u"comments.jsonl"_s,
           QJsonObject{{u"device"_s, deviceTag(user)}, {u"itemid"_s, itemid}, {u"text"_s, text}});
    sendJson(request, response, 200, QJsonDocument(QJsonObject{{u"result"_s, u"ok"_s}}));
}

void DevService::package(const httplib::Request &request, httplib::Response &response) {
    const QString path = QString::fromStdString(request.path);
    // "/items/2x/57": the scale folder and the item id.
    const QString scale = path.section(u'/', 2, 2);
    const QString itemid = path.section(u'/', 3, 3);
    if (m_settings.anonymousPackages) {
        if (request.has_header("Authorization")) {
            sendError(request, response, 400, u"credentials sent to the content host"_s);
            return;
        }
    } else {
        const auto given = credentials(request);
        const auto expected = BasicCredentials::parse("Basic " + m_settings.downloadCredential);
        if (!given || !expected || given->user != expected->user ||
            given->password != expected->password) {
            refuse(request, response);
            return;
        }
    }
    if (!m_settings.redirectPackages.isEmpty()) {
        response.status = 302;
        response.set_header("Location", m_settings.redirectPackages.toStdString() + request.target);
        return;
    }
    const auto fault = requestFault(request, m_packageFault);
    if (!fault) {
        sendError(request, response, 400, u"unknown fault mode"_s);
        return;
    }
    if (!CatalogueId::isValid(itemid)) {
        sendError(request, response, 404, u"unknown item"_s);
        return;
    }
    FileResponder::respond(
        request, response,
        QDir(m_settings.catalogueDir).filePath(u"packages/"_s + scale + u'/' + itemid + u".zip"_s),
        u"application/zip"_s, *fault);
}

void DevService::image(const httplib::Request &request, httplib::Response &response,
                       const QString &folder) {
    const QString name = QString::fromStdString(request.path).section(u'/', 2, 2);
    // Only "<id>_<s>x.jpg" names exist, which also keeps every path inside the folder.
    if (!name.endsWith(u".jpg"_s) || !CatalogueId::isValid(name.chopped(4))) {
        sendError(request, response, 404, u"no such image"_s);
        return;
    }
    const auto fault = requestFault(request, FaultMode{});
    if (!fault) {
        sendError(request, response, 400, u"unknown fault mode"_s);
        return;
    }
    FileResponder::respond(request, response,
                           QDir(m_settings.catalogueDir).filePath(folder + u'/' + name),
                           u"image/jpeg"_s, *fault);
}
