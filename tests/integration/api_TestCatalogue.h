#pragma once

#include "support/DevServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

// A small catalogue for the development service: a slider of two items and a chart whose
// login answer carries only its first item, so the rest must come from "charts/get".
class TestCatalogue {
public:
    static constexpr qint64 ServiceNow = 1500000000;

    TestCatalogue() {
        const auto item = [](const char *id, const char *type) {
            return QJsonObject{
                {QStringLiteral("itemid"), QLatin1String(id)},
                {QStringLiteral("name"), QString(QStringLiteral("قصه ") + QLatin1String(id))},
                {QStringLiteral("price"), 0},
                {QStringLiteral("type"), QLatin1String(type)},
                {QStringLiteral("selltype"), QStringLiteral("free")},
                {QStringLiteral("installcount"), 7},
                {QStringLiteral("avgrate"), 4.5},
                {QStringLiteral("creationtime"), 1499900000},
                {QStringLiteral("description"), QStringLiteral("شرح")},
                {QStringLiteral("developer"), QStringLiteral("Pelorin")},
                {QStringLiteral("modificationtime"), 1499950000},
                {QStringLiteral("filesize"), 4096},
                {QStringLiteral("tag"), QStringLiteral("t")},
                {QStringLiteral("copyright"), QStringLiteral("a|b")},
                {QStringLiteral("offerrate"), 1}};
        };
        const QJsonObject catalogue{
            {QStringLiteral("update"),
             QJsonObject{{QStringLiteral("version"), QStringLiteral("1004002")},
                         {QStringLiteral("forceupdate"), QStringLiteral("false")}}},
            {QStringLiteral("charts"),
             QJsonArray{QJsonObject{{QStringLiteral("chartid"), QStringLiteral("slider")},
                                    {QStringLiteral("name"), QStringLiteral("ویژه")},
                                    {QStringLiteral("items"),
                                     QJsonArray{QStringLiteral("101"), QStringLiteral("102")}}},
                        QJsonObject{{QStringLiteral("chartid"), QStringLiteral("sleep")},
                                    {QStringLiteral("name"), QStringLiteral("لالایی")},
                                    {QStringLiteral("items"),
                                     QJsonArray{QStringLiteral("103"), QStringLiteral("104")}},
                                    {QStringLiteral("loginItems"), 1}}}},
            {QStringLiteral("items"), QJsonArray{item("101", "story"), item("102", "song"),
                                                 item("103", "lullaby"), item("104", "newborn")}}};
        QFile file(m_dir.filePath(QStringLiteral("catalogue.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(catalogue).toJson());
    }

    QString path() const { return m_dir.path(); }

    // The service on this catalogue with a fixed clock; none (and a message) if it did not start.
    std::unique_ptr<DevServer> startServer(QString *error,
                                           const QStringList &arguments = {}) const {
        auto server = std::make_unique<DevServer>(
            path(), QStringList{QStringLiteral("--now"), QString::number(ServiceNow)} + arguments);
        if (!server->start(error))
            return nullptr;
        return server;
    }

private:
    QTemporaryDir m_dir;
};
