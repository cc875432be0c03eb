#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Lenient readers for skeleton and atlas JSON: exporters write Booleans as true/1/"true",
// numbers sometimes as strings or "NaN", and a missing key, null or a wrong type always
// means the default.
class SkeletonJson {
public:
    // The document in `json`, or nullopt with *error saying where the `what` JSON is malformed.
    static std::optional<QJsonDocument> document(const QByteArray &json, QStringView what,
                                                 QString *error);
    // Finite and within ±MaxMagnitude: beyond that no figure is drawable, and products of such
    // numbers through a chain of bones would overflow into infinities and NaN.
    static double number(const QJsonObject &object, QLatin1String key, double fallback);
    static double number(const QJsonValue &value, double fallback);
    static int integer(const QJsonObject &object, QLatin1String key, int fallback);
    static bool boolean(const QJsonObject &object, QLatin1String key, bool fallback);
    static QString string(const QJsonObject &object, QLatin1String key);
    static bool has(const QJsonObject &object, QLatin1String key);
    // Clamped range for frame counts, so that absurd values cannot overflow the time arithmetic.
    static int frames(const QJsonObject &object, QLatin1String key, int fallback);
    static constexpr int MaxFrames = 10'000'000;
    static constexpr double MaxMagnitude = 1e6;
};
