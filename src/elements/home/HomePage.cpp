#include "elements/home/HomePage.h"

#include "core/Cache.h"
#include "core/Database.h"
#include "core/PackageManager.h"
#include "core/SettingKeys.h"
#include "elements/Tutor.h"
#include "elements/home/AtlasFrames.h"
#include "elements/home/EntryListModel.h"
#include "elements/home/HomePageModel.h"
#include "engine/time/Timer.h"

using namespace Qt::StringLiterals;

namespace {

const QString SliderChart = u"slider"_s;

std::optional<QVariantMap> storedChart(Database &db, const QString &chartid) {
    const auto result = db.getChart(chartid);
    if (!result || !result->data || result->data->isEmpty())
        return std::nullopt;
    return result->data->first();
}

} // namespace

HomePage::HomePage(Database &db, PackageManager &installer, Tutor &tutor, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_tutor(tutor)
    , m_rows(new HomePageModel(this))
    // The header is built once: its icons keep the offers as they stand at start.
    , m_likeAnimated(Cache::OfferRate)
    , m_instagramAnimated(Cache::OfferInstagram) {
    connect(&installer, &PackageManager::complete, this, &HomePage::itemReady);
}

HomePage::~HomePage() = default;

QStringList HomePage::likeFrames() const {
    return AtlasFrames::sources(u"like"_s);
}

QStringList HomePage::instagramFrames() const {
    return AtlasFrames::sources(u"instagram"_s);
}

void HomePage::clear() {
    m_sliderTimer.reset();
    m_cachedSlides.clear();
    m_cachedAccessories.clear();
    m_scrolledRows.clear();
    m_rows->clear();
    m_sliderPageCount = 0;
    setSliderPage(0, false);
}

void HomePage::build() {
    clear();
    const auto homePage = m_db.settingValue(QLatin1String(SettingKey::HomePage));
    if (!homePage)
        return;
    for (const QString &chartid : homePage->split(u';')) {
        const auto chart = storedChart(m_db, chartid);
        const bool slider = chartid == SliderChart;
        if (!slider) {
            m_rows->append({HomePageModel::Kind::TitleBar, chartid,
                            chart ? chart->value(u"name"_s).toString() : QString(), nullptr});
        }
        if (!chart)
            continue;
        const QStringList items = chart->value(u"items"_s).toString().split(u';');
        const int n = int(items.size());
        auto *entries = new EntryListModel([this, slider](const QVariantMap &entry) {
            return slider ? slide(entry) : tile(entry);
        });
        for (int k = qMin(RowLimit, n) - 1; k >= 0; --k)
            entries->append({{u"itemid"_s, items.at(k)}, {u"chartid"_s, chartid}});
        const bool startAtEnd = n > 3;
        if (slider) {
            if (n > 1) {
                m_sliderTimer = std::make_unique<Timer>(SliderDelayMs, false);
                connect(m_sliderTimer.get(), &Timer::timeout, this, &HomePage::onSliderTick);
                m_sliderTimer->start();
            }
            m_sliderPageCount = entries->count();
            setSliderPage(startAtEnd ? m_sliderPageCount - 1 : 0, false);
        }
        m_rows->append({slider ? HomePageModel::Kind::Slider : HomePageModel::Kind::ChartRow,
                        chartid, QString(), entries, startAtEnd});
    }
}

QVariant HomePage::tile(const QVariantMap &entry) {
    const QString itemid = entry.value(u"itemid"_s).toString();
    const std::pair key{itemid, entry.value(u"chartid"_s).toString()};
    if (const auto cached = m_cachedAccessories.constFind(key);
        cached != m_cachedAccessories.constEnd())
        return cached->toVariant();
    const auto built = ItemTile::build(m_db, itemid, Cache::Now);
    if (!built)
        return {};
    m_cachedAccessories.insert(key, *built);
    return built->toVariant();
}

QVariant HomePage::slide(const QVariantMap &entry) {
    const QString itemid = entry.value(u"itemid"_s).toString();
    auto cached = m_cachedSlides.constFind(itemid);
    if (cached == m_cachedSlides.constEnd()) {
        const QString path =
            u"slides/"_s + itemid + u'_' + QString::number(Cache::ScaleFactor) + u"x.jpg"_s;
        cached = m_cachedSlides.insert(itemid, Cache::getImageSource(path));
    }
    return *cached;
}

void HomePage::itemReady(const QString &itemid) {
    // Tiles not built yet will read the new status when they are.
    bool cached = false;
    for (auto it = m_cachedAccessories.begin(); it != m_cachedAccessories.end(); ++it) {
        if (it.key().first != itemid)
            continue;
        if (const auto rebuilt = ItemTile::build(m_db, itemid, Cache::Now))
            *it = *rebuilt;
        cached = true;
    }
    if (!cached)
        return;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (EntryListModel *entries = m_rows->row(i).entries)
            entries->refresh(itemid);
    }
}

void HomePage::chartRowScrolled(const QString &chartid, QQuickItem *showAllButton) {
    if (m_scrolledRows.contains(chartid))
        return;
    m_scrolledRows.insert(chartid);
    const auto chart = storedChart(m_db, chartid);
    const QString name = chart ? chart->value(u"name"_s).toString() : QString();
    m_tutor.showOnce(u"showall"_s, tr("راهنما"),
                     tr("برای دیدن لیست کامل \"%1\"، این گزینه را انتخاب کنید!").arg(name),
                     showAllButton);
}

void HomePage::settingsClicked() {
    Q_EMIT settingsRequested();
}

void HomePage::likeClicked() {
    Q_EMIT likeRequested();
}

void HomePage::instagramClicked() {
    Q_EMIT instagramRequested();
}

void HomePage::openChartPanel(const QString &chartid) {
    Q_EMIT chartPanelRequested(chartid);
}

void HomePage::itemChosen(const QVariantMap &record) {
    const QString itemid = record.value(u"itemid"_s).toString();
    if (!itemid.isEmpty())
        Q_EMIT itemRequested(itemid);
}

// Slider ------------------------------------------------------------------------------------

void HomePage::stopSlider() {
    if (m_sliderTimer)
        m_sliderTimer->stop();
}

void HomePage::startSlider() {
    if (m_sliderTimer)
        m_sliderTimer->start();
}

void HomePage::onSliderTick() {
    if (m_sliderPageCount == 0)
        return;
    // Entries run against the chart's order, so the next item is the page to the left; from
    // the chart's last item the strip jumps back to its first.
    if (m_sliderPage == 0)
        setSliderPage(m_sliderPageCount - 1, false);
    else
        setSliderPage(m_sliderPage - 1, true);
}

void HomePage::setSliderPage(int page, bool animated) {
    m_sliderPage = page;
    m_sliderAnimated = animated;
    Q_EMIT sliderPageChanged();
}

void HomePage::sliderScrollStart() {
    if (m_sliderTimer && m_sliderTimer->isActive())
        m_sliderTimer->stop();
}

void HomePage::sliderScrollComplete(int page) {
    if (page >= 0 && page < m_sliderPageCount)
        m_sliderPage = page;
    if (m_sliderTimer && !m_sliderTimer->isActive())
        m_sliderTimer->start();
}
