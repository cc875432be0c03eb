#pragma once

#include <QString>

// Routes every Qt log message to "pelorin.log" in the application storage folder (and to
// stderr). Callers never pass credentials to the log; this class does not filter them.
//
// The file is capped: once a line would take it past maxBytes, it becomes "pelorin.log.1"
// (replacing the older one) and a new file is started, so at most about twice the cap is kept.
class DiagnosticLog {
public:
    static constexpr qint64 DefaultMaxBytes = 5 * 1024 * 1024;

    static void install(const QString &filePath, qint64 maxBytes = DefaultMaxBytes);
    static void uninstall();
    // The name the previous generation is kept under.
    static QString olderGeneration(const QString &filePath);
};
