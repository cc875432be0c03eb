#include "core/HttpReply.h"

#include <QNetworkReply>

bool HttpReply::succeeded(const QNetworkReply &reply) {
    const int code = status(reply);
    return reply.error() == QNetworkReply::NoError && code >= 200 && code < 300;
}

int HttpReply::status(const QNetworkReply &reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}
