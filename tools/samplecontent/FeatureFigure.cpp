#include "FeatureFigure.h"

#include "AtlasJson.h"
#include "AtlasPacker.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// DragonBones 5.5 layout, 10 frames a second. Bones in the order the cape's weights count
// them: body is 1, neck 2. The target stands at 100√3 from the hip, 60° below its x axis.
const char *const Skeleton = R"({"name":"walker","version":"5.5","frameRate":10,"armature":[
 {"name":"walker","type":"Armature","frameRate":10,
  "bone":[{"name":"root"},
   {"name":"body","parent":"root","transform":{"y":-100}},
   {"name":"neck","parent":"body","length":50,"transform":{"x":100}},
   {"name":"hip","parent":"root"},
   {"name":"thigh","parent":"hip","length":100},
   {"name":"shin","parent":"thigh","length":100,"transform":{"x":100}},
   {"name":"foot","parent":"shin","transform":{"x":100}},
   {"name":"target","parent":"root","transform":{"x":86.60254037844386,"y":150}},
   {"name":"pole","parent":"root","transform":{"x":-100}}],
  "ik":[{"name":"leg","bone":"shin","target":"target","chain":1}],
  "slot":[{"name":"cape","parent":"body"},{"name":"flag","parent":"pole"},
   {"name":"lamp","parent":"neck","color":{"aM":50}},{"name":"shin","parent":"shin"}],
  "skin":[{"name":"","slot":[
   {"name":"cape","display":[{"type":"mesh","name":"cape",
     "vertices":[0,-90,100,-90,50,-110],"uvs":[0,0,1,0,0.5,1],"triangles":[0,1,2],
     "weights":[1,1,1,1,2,1,2,1,0.5,2,0.5],"slotPose":[1,0,0,1,0,0],
     "bonePose":[1,1,0,0,1,0,-100,2,1,0,0,1,100,-100]}]},
   {"name":"flag","display":[{"type":"mesh","name":"flag",
     "vertices":[0,0,40,0,0,30],"uvs":[0,0,1,0,0,1],"triangles":[0,1,2]}]},
   {"name":"lamp","display":[{"type":"armature","name":"Lamp"}]},
   {"name":"shin","display":[{"name":"leg","transform":{"x":50}}]}]}],
  "animation":[
   {"name":"stand","duration":10,"playTimes":0},
   {"name":"kneel","duration":10,"playTimes":0,
    "ik":[{"name":"leg","frame":[{"duration":10,"bendPositive":false}]}]},
   {"name":"nod","duration":10,"playTimes":1,
    "bone":[{"name":"neck","rotateFrame":[{"duration":10,"rotate":90}]}],
    "ffd":[{"name":"cape","slot":"cape","frame":[{"duration":10,"offset":3,"vertices":[5]}]}]},
   {"name":"wave","duration":20,"playTimes":1,
    "ffd":[{"name":"flag","slot":"flag","frame":[{"duration":10,"tweenEasing":0},
      {"duration":10,"offset":3,"vertices":[10]}]}],
    "slot":[{"name":"flag","colorFrame":[{"duration":10,"tweenEasing":0,"value":{}},
      {"duration":10,"value":{"aM":20}}]}]},
   {"name":"swap","duration":10,"playTimes":0,
    "zOrder":{"frame":[{"duration":10,"zOrder":[0,2]}]}}],
  "defaultActions":[{"gotoAndPlay":"stand"}]},
 {"name":"Lamp","type":"Armature","frameRate":10,
  "bone":[{"name":"root"},{"name":"bulb","parent":"root","transform":{"y":-20}}],
  "slot":[{"name":"glow","parent":"bulb"}],
  "skin":[{"name":"","slot":[{"name":"glow","display":[{"name":"bulb"}]}]}],
  "animation":[{"name":"flicker","duration":10,"playTimes":0,
   "slot":[{"name":"glow","colorFrame":[{"duration":5,"tweenEasing":0,"value":{}},
     {"duration":5,"tweenEasing":0,"value":{"aM":0}}]}]}],
  "defaultActions":[{"gotoAndPlay":"flicker"}]}]})";

QImage part(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(QPointF(1, 1), QSizeF(size) - QSizeF(2, 2)), 3, 3);
    return image;
}

bool save(const QString &path, const QByteArray &bytes, QString *error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = u"cannot write "_s + path;
        return false;
    }
    return true;
}

} // namespace

bool FeatureFigure::write(const QString &folder, QString *error) {
    const QString name = QLatin1String(Name);
    const QDir into(QDir(folder).filePath(name));
    if (!into.mkpath(u"."_s)) {
        *error = u"cannot make "_s + into.path();
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument skeleton = QJsonDocument::fromJson(Skeleton, &parse);
    if (skeleton.isNull()) {
        *error = u"the walker's skeleton does not parse: "_s + parse.errorString();
        return false;
    }

    AtlasPacker atlas;
    atlas.add(u"cape"_s, part({40, 24}, QColor(200, 60, 90)));
    atlas.add(u"flag"_s, part({40, 30}, QColor(60, 160, 90)));
    atlas.add(u"leg"_s, part({100, 16}, QColor(90, 90, 160)));
    atlas.add(u"bulb"_s, part({16, 16}, QColor(250, 220, 80)));
    atlas.pack();
    QJsonObject atlasObject = atlasJson(atlas, name);
    atlasObject.insert(u"imagePath"_s, QString(name + u"_tex.png"_s));

    {
        QSaveFile file(into.filePath(name + u"_tex.png"_s));
        if (!file.open(QIODevice::WriteOnly) || !atlas.image().save(&file, "PNG") ||
            !file.commit()) {
            *error = u"cannot write "_s + file.fileName();
            return false;
        }
    }
    return save(into.filePath(name + u"_ske.json"_s), skeleton.toJson(), error) &&
           save(into.filePath(name + u"_tex.json"_s), QJsonDocument(atlasObject).toJson(), error);
}
