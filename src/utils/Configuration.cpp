#include "utils/Configuration.h"

#include "utils/Logging.h"
#include "utils/Utility.h"

#include <QFile>
#include <QRegularExpression>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Check = std::function<bool(const QString &)>;

bool matches(const QString &value, const char *pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern)))
        .match(value)
        .hasMatch();
}

struct KeyRule {
    const char *key;
    bool required;
    Check valid;
};

bool isVersionAboveMinimum(const QString &value) {
    // Minor and patch below 1000, so that each label has its own code, and a code that fits the
    // integer the version is compared as.
    if (!matches(value, "[0-9]{1,4}\\.[0-9]{1,3}\\.[0-9]{1,3}"))
        return false;
    // The database migrations compare against 1.3.0; a build must be newer than that. A label
    // whose code does not fit has the code 0.
    return Utility::convertVersionName2VersionCode(value) > 1003000;
}

bool isBasicCredential(const QString &value) {
    if (!matches(value, "[A-Za-z0-9+/]+={0,2}"))
        return false;
    const auto decoded =
        QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.contains(':');
}

const QList<KeyRule> &rules() {
    static const QList<KeyRule> list = {
        {ConfigKey::Domain, true,
         [](const QString &v) { return matches(v, "[A-Za-z0-9.-]+(:[0-9]{1,5})?"); }},
        {ConfigKey::ContentHost, false,
         [](const QString &v) { return matches(v, "https://[A-Za-z0-9.-]+(:[0-9]{1,5})?"); }},
        {ConfigKey::CaFile, false, [](const QString &v) { return !v.isEmpty(); }},
        {ConfigKey::GuestKey, true,
         [](const QString &v) { return matches(v, "[A-Za-z0-9]{128}"); }},
        {ConfigKey::DownloadCredential, true, isBasicCredential},
        {ConfigKey::DbPassphrase, true,
         [](const QString &v) { return matches(v, "[\\x21-\\x7E]{14}"); }},
        {ConfigKey::PackageName, true,
         [](const QString &v) { return matches(v, "[A-Za-z0-9_]+(\\.[A-Za-z0-9_]+)+"); }},
        {ConfigKey::StoreExtensionId, true, [](const QString &v) { return !v.isEmpty(); }},
        {ConfigKey::InstagramUrl, true,
         [](const QString &v) { return matches(v, "https://\\S+"); }},
        {ConfigKey::ClientMarket, true,
         [](const QString &v) { return v == u"myket" || v == u"bazaar"; }},
        {ConfigKey::VersionLabel, true, isVersionAboveMinimum},
        {ConfigKey::PushToken, false, [](const QString &v) { return !v.isEmpty(); }},
    };
    return list;
}

const KeyRule *findRule(const QString &key) {
    for (const KeyRule &rule : rules()) {
        if (key == QLatin1String(rule.key))
            return &rule;
    }
    return nullptr;
}

// Every key is lower-case words joined by "_". Anything else at the start of a line may be a
// pasted credential itself, so it is not repeated in an error.
QString shownKey(const QString &key) {
    return matches(key, "[a-z_]{1,64}") ? u" '"_s + key + u"'"_s : QString();
}

// A line without "=" may be a value pasted alone, lower case or not: it is named only when it is
// one of the keys.
QString shownKnownKey(const QString &key) {
    return findRule(key) ? shownKey(key) : QString();
}

} // namespace

std::optional<Configuration::Values> Configuration::parse(const QString &text, QString *error) {
    Values values;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The key is what stands before the first blank, ":" or "=". Whatever follows may be a
        // credential, so an error names the key and never the rest of the line.
        qsizetype keyEnd = 0;
        while (keyEnd < line.size() && !line[keyEnd].isSpace() && line[keyEnd] != u':' &&
               line[keyEnd] != u'=')
            ++keyEnd;
        const QString key = line.left(keyEnd);
        qsizetype equals = keyEnd;
        while (equals < line.size() && line[equals].isSpace())
            ++equals;
        if (key.isEmpty() || equals >= line.size() || line[equals] != u'=') {
            *error = QStringLiteral("line %1 is not a 'key = value' line").arg(i + 1);
            if (const QString shown = shownKnownKey(key); !shown.isEmpty())
                *error += u" (key"_s + shown + u')';
            return std::nullopt;
        }
        const QString value = line.mid(equals + 1).trimmed();
        const KeyRule *rule = findRule(key);
        if (!rule) {
            *error = u"unknown key"_s + shownKey(key) + u" on line %1"_s.arg(i + 1);
            return std::nullopt;
        }
        if (!rule->valid(value)) {
            *error = QStringLiteral("malformed value for key '%1' on line %2").arg(key).arg(i + 1);
            return std::nullopt;
        }
        values.insert(key, value);
    }
    return values;
}

Configuration &Configuration::instance() {
    static Configuration configuration;
    return configuration;
}

Configuration::Configuration() {
    QFile builtIn(QStringLiteral(":/pelorin/build.conf"));
    QString error;
    if (builtIn.open(QIODevice::ReadOnly)) {
        if (auto values = parse(QString::fromUtf8(builtIn.readAll()), &error))
            m_values = *values;
        else
            qCCritical(lcConfig) << "built-in settings:" << error;
    } else {
        qCCritical(lcConfig) << "built-in settings are missing";
    }
}

bool Configuration::applyOverrideFile(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read settings file %1").arg(path);
        return false;
    }
    const auto values = parse(QString::fromUtf8(file.readAll()), error);
    if (!values) {
        *error = path + QStringLiteral(": ") + *error;
        return false;
    }
    for (auto it = values->cbegin(); it != values->cend(); ++it)
        m_values.insert(it.key(), it.value());
    return true;
}

bool Configuration::validateComplete(QString *error) const {
    for (const KeyRule &rule : rules()) {
        const QString key = QLatin1String(rule.key);
        if (rule.required && !m_values.contains(key)) {
            *error = QStringLiteral("missing setting '%1'").arg(key);
            return false;
        }
        if (m_values.contains(key) && !rule.valid(m_values.value(key))) {
            *error = QStringLiteral("malformed value for key '%1'").arg(key);
            return false;
        }
    }
    return true;
}

QString Configuration::value(const char *key) const {
    return m_values.value(QLatin1String(key));
}

void Configuration::setValue(const char *key, const QString &value) {
    m_values.insert(QLatin1String(key), value);
}
