#pragma once

class QNetworkReply;

// The one rule for whether an HTTP exchange succeeded: no transport error and a 2xx status.
class HttpReply {
public:
    HttpReply() = delete;

    static bool succeeded(const QNetworkReply &reply);
    static int status(const QNetworkReply &reply);
};
