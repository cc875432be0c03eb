#pragma once

#include "CatalogueChart.h"
#include "SampleItem.h"

#include <QList>
#include <QString>
#include <QStringList>

class SoundMaker;

// The sample catalogue: its items and charts, and the writing of the catalogue folder that
// the development service serves (catalogue.json, img/, slides/, packages/<s>x/).
class SampleCatalogue {
public:
    SampleCatalogue();

    const QList<SampleItem> &items() const { return m_items; }

    // Writes everything below folder; catalogue.json comes last, so that a folder holding it
    // is complete.
    bool write(const QString &folder, const SoundMaker &sounds, QString *error) const;

private:
    bool writePackage(const SampleItem &item, int scale, const QString &path,
                      const QByteArray &narration, const QList<QPair<QString, QByteArray>> &effects,
                      QString *error) const;

    QList<SampleItem> m_items;
    QList<CatalogueChart> m_charts;
};
