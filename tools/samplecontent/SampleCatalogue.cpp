#include "SampleCatalogue.h"

#include "AtlasJson.h"
#include "AtlasPacker.h"
#include "PackageWriter.h"
#include "SceneArt.h"
#include "SkeletonBuilder.h"
#include "SoundMaker.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// Items made before this time are not "new"; the newest ones are given relative times.
constexpr qint64 Autumn2025 = 1759300000;

QByteArray encodeImage(const QImage &image, const char *format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error) {
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = u"cannot write "_s + path;
        return false;
    }
    return true;
}

SampleItem item(const char *id, const QString &name, const char *type, qint64 creationtime,
                SampleItem::Hero hero, bool night, QColor skyTop, QColor skyBottom, QColor fur,
                QColor belly, QColor hills, const QString &effect, const QStringList &narration,
                const QString &description, const QString &tag) {
    SampleItem item;
    item.itemid = QLatin1String(id);
    item.name = name;
    item.type = QLatin1String(type);
    item.creationtime = creationtime;
    item.hero = hero;
    item.night = night;
    item.skyTop = skyTop;
    item.skyBottom = skyBottom;
    item.heroColour = fur;
    item.bellyColour = belly;
    item.hillColour = hills;
    item.openingEffect = effect;
    item.narration = narration;
    item.description = description;
    item.tag = tag;
    return item;
}

} // namespace

SampleCatalogue::SampleCatalogue() {
    using Hero = SampleItem::Hero;
    const QColor daySky(120, 200, 255);
    const QColor dayHorizon(225, 245, 255);
    const QColor nightSky(30, 40, 100);
    const QColor nightHorizon(110, 90, 170);
    const QColor grass(110, 200, 90);
    m_items = {
        item(
            "101", u"خرگوش کوچولو و ابر بارونی"_s, "story", -3600, Hero::Bunny, false, daySky,
            dayHorizon, QColor(245, 245, 250), QColor(255, 220, 230), grass,
            u"show(dandelion, 6)"_s,
            {u"یکی بود، یکی نبود. غیر از خدا هیچ‌کس نبود."_s,
             u"توی یک دشت سبز و بزرگ، خرگوش کوچولویی زندگی می‌کرد که گوش‌های بلند و دم پنبه‌ای داشت."_s,
             u"یک روز صبح، ابر بارونی کوچکی بالای سرش آمد و آرام آرام شروع به باریدن کرد."_s,
             u"خرگوش کوچولو اول ترسید و زیر یک قارچ بزرگ قایم شد."_s,
             u"ابر بارونی گفت: نترس دوست من، من آمده‌ام تا گل‌ها و سبزه‌ها سیراب شوند."_s,
             u"خرگوش کوچولو از زیر قارچ بیرون آمد و دید که گل‌های قاصدک دارند می‌خندند."_s,
             u"آن‌ها با هم بازی کردند. ابر می‌بارید و خرگوش روی چاله‌های آب می‌پرید."_s,
             u"وقتی خورشید بیرون آمد، یک رنگین‌کمان قشنگ در آسمان پیدا شد."_s,
             u"از آن روز به بعد، خرگوش کوچولو و ابر بارونی بهترین دوست‌های هم شدند."_s},
            u"قصه‌ی خرگوشی که با ابر دوست می‌شود."_s, u"قصه"_s),
        item(
            "102", u"گربه‌ی ناقلا"_s, "story", Autumn2025 - 86400 * 30, Hero::Cat,
            false, QColor(255, 190, 140), QColor(255, 240, 200), QColor(255, 170, 70),
            QColor(255, 235, 200), QColor(150, 200, 80), u"show(magic, 4)"_s,
            {u"گربه‌ی ناقلا یک گربه‌ی نارنجی و بازیگوش بود که همیشه دنبال ماجرا می‌گشت."_s,
             u"یک روز، پرنده‌ی آبی کوچکی روی شاخه‌ی درخت نشست و آواز خواند."_s,
             u"گربه‌ی ناقلا گوش‌هایش را تیز کرد و آرام آرام به طرف درخت رفت."_s,
             u"پرنده‌ی آبی پرید، روی شاخه‌ی بالاتر نشست و گفت: تو نمی‌توانی مرا بگیری!"_s,
             u"گربه‌ی ناقلا خندید و گفت: من نمی‌خواهم تو را بگیرم، می‌خواهم با تو بازی کنم."_s,
             u"پرنده‌ی آبی کمی فکر کرد و بعد پایین آمد."_s,
             u"آن‌ها تمام روز در باغ دویدند، پریدند و قایم‌باشک بازی کردند."_s,
             u"غروب که شد، گربه‌ی ناقلا خسته روی چمن دراز کشید و پرنده‌ی آبی برایش لالایی خواند."_s},
            u"گربه‌ای بازیگوش و پرنده‌ای آبی."_s, u"قصه"_s),
        item(
            "103", u"آهنگ بارون"_s, "song", -7200, Hero::Bear, false, QColor(150, 180, 220),
            QColor(220, 230, 245), QColor(190, 130, 90), QColor(240, 210, 170),
            QColor(90, 170, 110), u"show(rain)"_s,
            {u"بارون میاد جرجر، رو بوم خونه‌ی هاجر."_s,
             u"قطره قطره می‌باره، رو گل‌های بهاره."_s,
             u"خرس کوچولو می‌رقصه، زیر بارون می‌چرخه."_s,
             u"چتر رنگی وا می‌کنه، به آسمون نگاه می‌کنه."_s,
             u"بارون بارون ببار، رو دشت و رو کوهسار."_s,
             u"گل‌ها تشنه‌ان، درخت‌ها منتظرن، بارون بیا که همه منتظرن."_s,
             u"بارون میاد جرجر، شادی میاد سر به سر."_s,
             u"دست بزن، پا بکوب، با بارون بخون، خوب خوب."_s,
             u"بارون که تموم بشه، رنگین‌کمون میاد."_s,
             u"خرس کوچولو می‌خنده، به خونه برمی‌گرده."_s,
             u"بارون میاد جرجر، رو بوم خونه‌ی هاجر."_s},
            u"آهنگی شاد برای روزهای بارانی."_s, u"آهنگ"_s),
        item(
            "104", u"آهنگ حباب‌ها"_s, "song", Autumn2025 - 86400 * 60, Hero::Cat, false,
            QColor(140, 220, 240), QColor(230, 250, 255), QColor(180, 180, 200),
            QColor(255, 255, 255), QColor(120, 210, 170), u"show(bubble, 2)"_s,
            {u"حباب، حباب، حباب رنگی، تو آسمون چه قشنگی."_s,
             u"گرد و سبک می‌پری، بالا بالا می‌ری."_s,
             u"قرمز و زرد و آبی، تو نور آفتابی."_s,
             u"فوتت می‌کنم آروم، می‌ری تا پشت بوم."_s,
             u"گربه‌هه می‌خواد بگیره، ولی حباب زود می‌پره."_s,
             u"حباب، حباب، نترکی، با باد نری به تنهایی."_s,
             u"یکی، دو تا، سه تا، حباب‌ها رفتن هوا."_s,
             u"دست بزن دوباره، تا حباب تازه بیاره."_s,
             u"حباب‌ها رو نگاه کن، چه آروم می‌رقصن."_s,
             u"آفرین به تو، حباب‌های قشنگ ساختی."_s,
             u"حباب، حباب، حباب رنگی، تو آسمون چه قشنگی."_s},
            u"حباب‌ها را با انگشت بالا بفرستید."_s, u"آهنگ"_s),
        item(
            "105", u"لالایی ماه و ستاره"_s, "lullaby", -1800, Hero::Bunny, true, nightSky,
            nightHorizon, QColor(230, 225, 245), QColor(255, 210, 230), QColor(70, 110, 120),
            u"show(star, 5)"_s,
            {u"لالا لالا گل لاله، ماه اومده تو آسمون."_s,
             u"ستاره‌ها چشمک می‌زنن، شب شده آروم و مهربون."_s,
             u"لالا لالا گل پونه، خواب بیاد تو این خونه."_s,
             u"خرگوش کوچولو خسته است، چشم‌هاش آروم بسته است."_s,
             u"ماه می‌گه شب به خیر، ستاره می‌گه بخواب عزیز."_s,
             u"لالا لالا، لالایی، تو خواب نازی و طلایی."_s,
             u"باد می‌خونه آهسته، گل‌ها همه خوابیدن."_s,
             u"خواب ببین گل‌ها رو، پروانه‌های زیبا رو."_s,
             u"ماه بالای سرته، تا صبح کنارته."_s,
             u"لالا لالا، شب به خیر، ستاره‌ها شب به خیر."_s,
             u"لالا لالا گل لاله، بخواب تا صبح که بیاد."_s},
            u"لالایی آرام برای خواب شب."_s, u"لالایی"_s),
        item(
            "106", u"لالایی جوجه"_s, "lullaby", Autumn2025 - 86400 * 90, Hero::Chick, true,
            QColor(50, 50, 120), QColor(150, 110, 170), QColor(255, 220, 80), QColor(255, 240, 170),
            QColor(80, 120, 110), u"show(glow, 5)"_s,
            {u"جوجه‌ی طلایی، چشماتو ببند، لالا کن."_s,
             u"مامان مرغه اینجاست، بال گرمش رو سرت."_s, u"لالا لالا جوجه جون، شب اومده تو آسمون."_s,
             u"ستاره‌ها بیدارن، مواظب تو هستن."_s,
             u"فردا صبح که بیاد، خورشید خانم می‌خنده."_s,
             u"با هم می‌ریم تو باغچه، دونه‌های ریز برمی‌داریم."_s,
             u"حالا وقت خوابه، جوجه‌ی ناز من."_s,
             u"جوجه‌ها همه خوابن، تو لونه‌ی گرم و نرم."_s,
             u"باد آهسته می‌خونه، برگ‌ها تکون می‌خورن."_s,
             u"لالا لالا جوجه جون، تا صبح بخواب آروم."_s,
             u"لالا لالا، لالا کن، خواب‌های قشنگ ببین."_s},
            u"جوجه‌ای که آرام به خواب می‌رود."_s, u"لالایی"_s),
        item("107", u"رنگ‌ها برای نی‌نی"_s, "newborn", -600, Hero::Chick, false,
             QColor(255, 200, 230), QColor(255, 245, 220), QColor(255, 210, 60),
             QColor(255, 250, 200), QColor(140, 210, 120), u"show(heart, 4)"_s,
             {u"قرمز، زرد، آبی. ببین چه رنگای قشنگی."_s,
              u"این سیب قرمزه، مثل لپ‌های تو."_s,
              u"این خورشید زرده، گرم و روشن و خندون."_s, u"این آسمون آبیه، بزرگ و صاف و آروم."_s,
              u"این برگ سبزه، روی درخت می‌رقصه."_s,
              u"این گل صورتیه، بوی خوبی می‌ده."_s,
              u"رنگ‌ها همه با هم، یه رنگین‌کمون می‌شن."_s,
              u"این ابر سفیده، نرم مثل پنبه."_s, u"این هویج نارنجیه، خرگوشه دوستش داره."_s,
              u"این انگور بنفشه، کوچولو و شیرینه."_s,
              u"حالا دوباره نگاه کن، کدوم رنگ رو دوست داری؟"_s,
              u"آفرین نی‌نی کوچولو، همه‌ی رنگ‌ها رو دیدی."_s},
             u"رنگ‌های شاد برای نوزادان."_s, u"نوزاد"_s),
        item("108", u"بازی ستاره‌ها"_s, "game", Autumn2025 - 86400 * 10, Hero::Bear,
             false, QColor(100, 160, 255), QColor(200, 230, 255), QColor(140, 100, 70),
             QColor(230, 200, 160), QColor(100, 190, 100), u"show(fun, 3)"_s,
             {u"ستاره‌ها رو بگیر! روی خرس بزن تا بپره."_s,
              u"یه ستاره اونجاست، بالای ابر سفید."_s, u"انگشتت رو روی صفحه بکش تا خرس بدوه."_s,
              u"دو بار بزن تا خرس بچرخه و بخنده."_s,
              u"آفرین! یه ستاره‌ی دیگه گرفتی."_s,
              u"حالا خورشید رو لمس کن تا بیشتر بدرخشه."_s,
              u"ستاره‌ها دارن می‌بارن، همه رو جمع کن."_s,
              u"حالا ابر رو بکش تا بارون بباره."_s,
              u"خرس کوچولو خوشحاله، با تو بازی می‌کنه."_s,
              u"یه ستاره‌ی بزرگ اومد، زود بگیرش!"_s,
              u"آفرین، همه‌ی ستاره‌ها رو جمع کردی."_s,
              u"تو بهترین ستاره‌گیر دنیا هستی!"_s},
             u"بازی لمسی با ستاره‌ها."_s, u"بازی"_s),
        item("109", u"سلام"_s, "newborn", Autumn2025 - 86400 * 5, Hero::Bunny, false, daySky,
             dayHorizon, QColor(250, 200, 220), QColor(255, 240, 245), grass, u"show(star, 1)"_s,
             {u"سلام! سلام نی‌نی کوچولو."_s,
              u"سلام به خورشید که صبح‌ها میاد."_s,
              u"سلام به ماه که شب‌ها میاد."_s,
              u"سلام به گل‌ها، سلام به درخت‌ها."_s,
              u"سلام به مامان، سلام به بابا."_s,
              u"سلام به پرنده‌ها که آواز می‌خونن."_s,
              u"سلام به دنیای قشنگ و رنگی."_s, u"سلام به ابرهای سفید و نرم."_s,
              u"سلام به بارون که گل‌ها رو آب می‌ده."_s,
              u"سلام به گربه، سلام به خرگوش."_s,
              u"سلام به دوست‌های کوچولوی تو."_s,
              u"سلام به روز تازه و قشنگ."_s, u"خداحافظ، تا فردا، دوباره سلام!"_s},
             u"یک سلام کوتاه."_s, u"نوزاد"_s),
    };
    m_charts = {
        {u"slider"_s, u"ویژه"_s, {u"103"_s, u"101"_s, u"105"_s, u"108"_s, u"107"_s}, -1},
        // Each row holds more tiles than the screen's width shows, so every row scrolls (and
        // its show-all hint can come); its own kind comes first, the rest to go on with.
        {u"stories"_s,
         u"قصه‌ها"_s,
         {u"101"_s, u"102"_s, u"109"_s, u"108"_s, u"105"_s, u"103"_s},
         -1},
        {u"songs"_s,
         u"آهنگ‌ها"_s,
         {u"103"_s, u"104"_s, u"107"_s, u"105"_s, u"106"_s, u"101"_s},
         -1},
        {u"sleep"_s,
         u"لالایی و نی‌نی"_s,
         {u"105"_s, u"106"_s, u"107"_s, u"109"_s, u"102"_s, u"104"_s},
         4},
        {u"games"_s,
         u"بازی‌ها"_s,
         {u"108"_s, u"101"_s, u"104"_s, u"102"_s, u"106"_s, u"109"_s},
         -1},
    };
}

bool SampleCatalogue::writePackage(const SampleItem &item, int scale, const QString &path,
                                   const QByteArray &narration,
                                   const QList<QPair<QString, QByteArray>> &effects,
                                   QString *error) const {
    const SceneArt art(item, scale);
    AtlasPacker atlas;
    for (const QString &name : SceneArt::partNames())
        atlas.add(name, art.part(name));
    atlas.pack();

    PackageWriter package;
    package.add(u"1"_s, narration);
    package.add(u"2"_s, encodeImage(art.background(), "JPG", 88));
    package.add(u"3"_s, QJsonDocument(SkeletonBuilder(item, scale).build()).toJson());
    package.add(u"4"_s, QJsonDocument(atlasJson(atlas, u"item"_s + item.itemid)).toJson());
    package.add(u"5"_s, encodeImage(atlas.image(), "PNG"));
    for (const auto &[name, bytes] : effects)
        package.add(name, bytes);
    QDir().mkpath(QFileInfo(path).path());
    return package.write(path, error);
}

bool SampleCatalogue::write(const QString &folder, const SoundMaker &sounds, QString *error) const {
    QList<QPair<QString, QByteArray>> effects;
    for (const auto effect :
         {SoundMaker::Effect::Boing, SoundMaker::Effect::Pop, SoundMaker::Effect::Tweet,
          SoundMaker::Effect::Chime, SoundMaker::Effect::Giggle}) {
        const QByteArray bytes = sounds.effect(effect, error);
        if (bytes.isEmpty())
            return false;
        effects.append({SoundMaker::fileName(effect), bytes});
    }

    const QDir root(folder);
    QJsonArray items;
    for (const SampleItem &item : m_items) {
        const QByteArray narration = sounds.narration(item.itemid, item.narration, error);
        if (narration.isEmpty())
            return false;
        for (int scale = 1; scale <= 3; ++scale) {
            const SceneArt art(item, scale);
            const QString suffix = u"_"_s + QString::number(scale) + u"x.jpg"_s;
            if (!writeFile(root.filePath(u"img/"_s + item.itemid + suffix),
                           encodeImage(art.thumbnail(), "JPG", 90), error) ||
                !writeFile(root.filePath(u"slides/"_s + item.itemid + suffix),
                           encodeImage(art.slide(), "JPG", 90), error) ||
                !writePackage(item, scale,
                              root.filePath(u"packages/"_s + QString::number(scale) + u"x/"_s +
                                            item.itemid + u".zip"_s),
                              narration, effects, error))
                return false;
        }
        items.append(QJsonObject{
            {u"itemid"_s, item.itemid},
            {u"name"_s, item.name},
            {u"price"_s, 0},
            {u"type"_s, item.type},
            {u"selltype"_s, u"free"_s},
            {u"installcount"_s, 100 + item.itemid.toInt() * 7 % 900},
            {u"avgrate"_s, 4.0 + (item.itemid.toInt() % 10) / 10.0},
            {u"creationtime"_s, item.creationtime},
            {u"description"_s, item.description},
            {u"developer"_s, u"استودیو پلورین"_s},
            {u"modificationtime"_s, item.creationtime},
            {u"tag"_s, item.tag},
            {u"copyright"_s,
             u"همه‌ی حقوق محفوظ است|ساخته‌شده برای توسعه"_s},
            {u"offerrate"_s, 1}});
    }
    QJsonArray charts;
    for (const CatalogueChart &chart : m_charts)
        charts.append(chart.toJson());
    const QJsonObject catalogue{
        {u"update"_s, QJsonObject{{u"version"_s, u"1004002"_s}, {u"forceupdate"_s, u"false"_s}}},
        {u"charts"_s, charts},
        {u"items"_s, items}};
    return writeFile(root.filePath(u"catalogue.json"_s), QJsonDocument(catalogue).toJson(), error);
}
