#pragma once

#include <QString>

class Configuration;

// The service's configuration and addresses, fixed when the program starts: made once from the
// build settings and handed to those that talk to the service, its store or its content host.
struct ServiceConfiguration {
    // Each defaults to "", so that a value can name only the fields it is about.
    QString ClientMarket = {};
    QString PackageName = {};
    QString Instagram = {};
    QString GuestClientKey = {};
    // "https://" and the service domain: packages are downloaded from it.
    QString ServerIP = {};
    // The content host, "https://cdn." and the service domain unless the build names another.
    QString CDNIP = {};
    // ServerIP followed by "/api": every request goes below it.
    QString ServerURL = {};

    static ServiceConfiguration fromBuild(const Configuration &config);

    // Where a view loads the application-relative picture `path` from: the stored copy when
    // there is one, else the content host.
    QString getImageSource(const QString &path) const;
};
