#pragma once

#include <QByteArray>

#include <optional>

// The user name and password of an HTTP Basic "Authorization" header value.
struct BasicCredentials {
    QByteArray user;
    QByteArray password;

    static std::optional<BasicCredentials> parse(const QByteArray &headerValue);
};
