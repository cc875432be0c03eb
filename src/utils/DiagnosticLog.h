#pragma once

#include <QString>

// Routes every Qt log message to "pelorin.log" in the application storage folder (and to
// stderr). Callers never pass credentials to the log; this class does not filter them.
class DiagnosticLog {
public:
    static void install(const QString &filePath);
    static void uninstall();
};
