#pragma once

#include <QString>

#include <memory>

// The crash-report client: it knows who the user is, and reports a crash of the process.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;

    // The platform's client, watching for crashes from now on (the crash-report part of the
    // services' shared initialisation). A report names the build and the system.
    static std::unique_ptr<CrashReporter> create(const QString &versionLabel,
                                                 const QString &systemVersion);

    virtual void setUserIdentifier(const QString &id) = 0;
    virtual QString userIdentifier() const = 0;
};
