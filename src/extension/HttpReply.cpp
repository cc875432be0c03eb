#include "extension/HttpReply.h"

#include <QNetworkReply>

bool HttpReply::succeeded(const QNetworkReply &reply) {
    const int code = status(reply);
    return reply.error() == QNetworkReply::NoError && code >= 200 && code < 300;
}

int HttpReply::status(const QNetworkReply &reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

std::optional<QUrl> HttpReply::redirectTarget(const QNetworkReply &reply) {
    return redirectTarget(status(reply), reply.url(),
                          reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
}

std::optional<QUrl> HttpReply::redirectTarget(int status, const QUrl &requested,
                                              const QUrl &location) {
    switch (status) {
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
        break;
    default:
        return std::nullopt;
    }
    if (!location.isValid() || location.isEmpty())
        return std::nullopt;
    return requested.resolved(location);
}

std::optional<QNetworkRequest> HttpReply::redirected(const QNetworkRequest &request,
                                                     const QUrl &target) {
    // A redirect to plain http would send the request, and what it reveals, unencrypted.
    if (target.scheme() != u"https" || target.host().isEmpty())
        return std::nullopt;
    QNetworkRequest next(request);
    next.setUrl(target);
    const QUrl &from = request.url();
    const bool sameOrigin = from.scheme() == target.scheme() && from.host() == target.host() &&
                            from.port(443) == target.port(443);
    // Credentials are for the host they were meant for; a content host elsewhere (a CDN)
    // gets the request without them.
    if (!sameOrigin)
        next.setRawHeader("Authorization", QByteArray());
    return next;
}
