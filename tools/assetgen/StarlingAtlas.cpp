#include "StarlingAtlas.h"

#include "AtlasPacker.h"

#include <QDir>
#include <QSaveFile>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

bool writeStarlingAtlas(AtlasPacker &atlas, const QString &folder, const QString &baseName,
                        QString *error) {
    atlas.pack();
    if (!QDir().mkpath(folder)) {
        *error = u"cannot create "_s + folder;
        return false;
    }
    const QString imageName = baseName + u".png"_s;
    QSaveFile png(folder + u'/' + imageName);
    if (!png.open(QIODevice::WriteOnly) ||
        !atlas.image().convertToFormat(QImage::Format_ARGB32).save(&png, "PNG") || !png.commit()) {
        *error = u"cannot write "_s + png.fileName();
        return false;
    }

    QSaveFile xml(folder + u'/' + baseName + u".xml"_s);
    if (!xml.open(QIODevice::WriteOnly)) {
        *error = u"cannot write "_s + xml.fileName();
        return false;
    }
    QXmlStreamWriter out(&xml);
    out.setAutoFormatting(true);
    out.writeStartDocument();
    out.writeStartElement(u"TextureAtlas"_s);
    out.writeAttribute(u"imagePath"_s, imageName);
    out.writeAttribute(u"width"_s, QString::number(atlas.image().width()));
    out.writeAttribute(u"height"_s, QString::number(atlas.image().height()));
    for (const AtlasPacker::Region &region : atlas.regions()) {
        out.writeEmptyElement(u"SubTexture"_s);
        out.writeAttribute(u"name"_s, region.name);
        out.writeAttribute(u"x"_s, QString::number(region.rect.x()));
        out.writeAttribute(u"y"_s, QString::number(region.rect.y()));
        out.writeAttribute(u"width"_s, QString::number(region.rect.width()));
        out.writeAttribute(u"height"_s, QString::number(region.rect.height()));
    }
    out.writeEndElement();
    out.writeEndDocument();
    if (!xml.commit()) {
        *error = u"cannot write "_s + xml.fileName();
        return false;
    }
    return true;
}
