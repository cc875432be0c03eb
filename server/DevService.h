#pragma once

#include "Catalogue.h"
#include "FaultMode.h"
#include "RequestLog.h"
#include "ServiceSettings.h"

#include <QHash>
#include <QJsonValue>

#include <memory>
#include <mutex>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

// The development web service: the API endpoints below "/api", item packages below "/items"
// and the images below "/img" and "/slides", all on one HTTPS port of 127.0.0.1.
class DevService {
public:
    DevService(ServiceSettings settings, Catalogue catalogue);
    ~DevService();

    // Binds the port (any free one for 0) and answers the bound port, or 0 on failure.
    int bind(QString *error);
    // Serves until stop() is called from another thread.
    bool serve();
    void stop();

private:
    void route();
    void login(const httplib::Request &request, httplib::Response &response);
    void setToken(const httplib::Request &request, httplib::Response &response);
    void itemInfo(const httplib::Request &request, httplib::Response &response);
    void chart(const httplib::Request &request, httplib::Response &response);
    void comment(const httplib::Request &request, httplib::Response &response);
    void package(const httplib::Request &request, httplib::Response &response);
    void image(const httplib::Request &request, httplib::Response &response, const QString &folder);

    // Sends 401 and answers false unless the request is from a device that has logged in.
    bool checkUser(const httplib::Request &request, httplib::Response &response, QByteArray *user);
    qint64 now() const;
    // Milliseconds the answer to this request is held back after it is decided (0: none).
    int answerDelay(const httplib::Request &request) const;
    void logAnswer(const httplib::Request &request, const httplib::Response &response);
    void record(const QString &fileName, QJsonObject entry);

    ServiceSettings m_settings;
    Catalogue m_catalogue;
    FaultMode m_packageFault;
    RequestLog m_log;
    std::unique_ptr<httplib::SSLServer> m_server;

    std::mutex m_mutex;
    // Devices that have logged in (by their user name, the Base64 client key) and the time
    // of their last login.
    QHash<QByteArray, qint64> m_devices;
};
