#pragma once

// A served catalogue for the content-delivery tests: packages at 1x under their item ids, and
// the application's settings pointed at the development service's CA.

#include "support/DevServer.h"
#include "utils/Configuration.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Bytes that differ at every position, so a shifted or repeated range never compares equal.
inline QByteArray patternBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(generator.generate() & 0xFF);
    return bytes;
}

inline QByteArray sha256(const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

inline QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool writeServedCatalogue(const QString &folder, const QMap<QString, QByteArray> &packages) {
    QByteArray items;
    for (auto it = packages.begin(); it != packages.end(); ++it) {
        if (!items.isEmpty())
            items += ',';
        items += R"({"itemid":")" + it.key().toLatin1() +
                 R"(","name":"n","price":0,"type":"story","selltype":"free",)"
                 R"("installcount":0,"avgrate":0,"creationtime":1})";
        if (!writeBytes(folder + QStringLiteral("/packages/1x/") + it.key() +
                            QStringLiteral(".zip"),
                        it.value()))
            return false;
    }
    return writeBytes(folder + QStringLiteral("/catalogue.json"),
                      R"({"charts":[],"items":[)" + items + "]}");
}

// One development service over a catalogue for a whole test suite.
class ServedPackages {
public:
    bool start(const QMap<QString, QByteArray> &packages, const QStringList &arguments,
               QString *error) {
        if (!writeServedCatalogue(m_catalogue.path(), packages)) {
            *error = QStringLiteral("cannot write the catalogue");
            return false;
        }
        m_server = std::make_unique<DevServer>(m_catalogue.path(), arguments);
        Configuration::instance().setValue(ConfigKey::CaFile, DevServer::caFile());
        return m_server->start(error);
    }

    DevServer &server() { return *m_server; }
    // The served package file of an item, for a test that changes it between attempts.
    QString packageFile(const QString &itemid) const {
        return m_catalogue.filePath(QStringLiteral("packages/1x/") + itemid +
                                    QStringLiteral(".zip"));
    }
    QString url(const QString &pathAndQuery) const {
        return m_server->localhostUrl().toString() + pathAndQuery;
    }

private:
    QTemporaryDir m_catalogue;
    std::unique_ptr<DevServer> m_server;
};
