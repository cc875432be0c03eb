#include "engine/skeleton/SkeletonJson.h"

#include <algorithm>
#include <cmath>

std::optional<QJsonDocument> SkeletonJson::document(const QByteArray &json, QStringView what,
                                                    QString *error) {
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error == QJsonParseError::NoError)
        return document;
    if (error)
        *error = QStringLiteral("%1 JSON is malformed at offset %2: %3")
                     .arg(what)
                     .arg(parseError.offset)
                     .arg(parseError.errorString());
    return std::nullopt;
}

double SkeletonJson::number(const QJsonValue &value, double fallback) {
    double result = fallback;
    if (value.isDouble()) {
        result = value.toDouble();
    } else if (value.isBool()) {
        result = value.toBool() ? 1.0 : 0.0;
    } else if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok)
            result = parsed;
    }
    return std::isfinite(result) ? std::clamp(result, -MaxMagnitude, MaxMagnitude) : fallback;
}

double SkeletonJson::number(const QJsonObject &object, QLatin1String key, double fallback) {
    return number(object.value(key), fallback);
}

int SkeletonJson::integer(const QJsonObject &object, QLatin1String key, int fallback) {
    const double value = number(object, key, fallback);
    return int(std::clamp(value, -2.0e9, 2.0e9));
}

int SkeletonJson::frames(const QJsonObject &object, QLatin1String key, int fallback) {
    return std::clamp(integer(object, key, fallback), 0, MaxFrames);
}

bool SkeletonJson::boolean(const QJsonObject &object, QLatin1String key, bool fallback) {
    const QJsonValue value = object.value(key);
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? value.toDouble() != 0.0 : fallback;
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        if (text == u"true" || text == u"1")
            return true;
        if (text == u"false" || text == u"0")
            return false;
    }
    return fallback;
}

QString SkeletonJson::string(const QJsonObject &object, QLatin1String key) {
    const QJsonValue value = object.value(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    return {};
}

bool SkeletonJson::has(const QJsonObject &object, QLatin1String key) {
    const QJsonValue value = object.value(key);
    return !value.isUndefined() && !value.isNull();
}
