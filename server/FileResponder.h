#pragma once

#include "FaultMode.h"

#include <QString>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// Answers a GET for one file of the catalogue folder: Range (206, or 416 past the end), under
// If-Range only while the validator still names the file, If-None-Match and (without it)
// If-Modified-Since (304),
// Last-Modified and a strong ETag, streamed from disk without compression, and the fault modes
// that break these on purpose.
class FileResponder {
public:
    static void respond(const httplib::Request &request, httplib::Response &response,
                        const QString &filePath, const QString &contentType,
                        const FaultMode &fault);
};
