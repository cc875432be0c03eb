#pragma once

#include <QNetworkRequest>
#include <QUrl>

#include <optional>

class QNetworkReply;

// The one rule for whether an HTTP exchange succeeded: no transport error and a 2xx status.
// And the one rule for redirects, which both clients follow by hand (Qt's own policies either
// stay on one origin or keep the credentials): https only; to the same origin the request goes
// as it was, to another host without its Authorization header.
class HttpReply {
public:
    HttpReply() = delete;

    // Redirects followed for one request before it counts as failed.
    static constexpr int MaxRedirects = 10;

    static bool succeeded(const QNetworkReply &reply);
    static int status(const QNetworkReply &reply);

    // The address a 301, 302, 303, 307 or 308 answer points to, resolved against the
    // request's; none for any other answer.
    static std::optional<QUrl> redirectTarget(const QNetworkReply &reply);
    // The same for an answer read by other means: its status, the address asked for and the
    // Location it gave.
    static std::optional<QUrl> redirectTarget(int status, const QUrl &requested,
                                              const QUrl &location);
    // The request to send to target in place of request, or none when the redirect may not be
    // followed (not https).
    static std::optional<QNetworkRequest> redirected(const QNetworkRequest &request,
                                                     const QUrl &target);
};
