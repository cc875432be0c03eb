#include "elements/home/HomePage.h"

#include "core/AppSettings.h"
#include "core/Database.h"
#include "core/PackageManager.h"
#include "core/SettingKeys.h"
#include "elements/Tutor.h"
#include "elements/home/AtlasFrames.h"
#include "elements/home/HomePageModel.h"
#include "elements/home/ItemTile.h"
#include "elements/home/SlideListModel.h"
#include "elements/home/TileListModel.h"
#include "engine/time/Timer.h"
#include "utils/CatalogueId.h"

using namespace Qt::StringLiterals;

namespace {

const QString SliderChart = u"slider"_s;

QString slidePicture(const ServiceConfiguration &config, const QString &itemid, int scaleFactor) {
    // The picture's name is the item's id; one that is not plain names no picture.
    if (!CatalogueId::isValid(itemid))
        return QString();
    return config.getImageSource(u"slides/"_s + itemid + u'_' + QString::number(scaleFactor) +
                                 u"x.jpg"_s);
}

} // namespace

HomePage::HomePage(Database &db, PackageManager &installer, Tutor &tutor, AppSettings &settings,
                   const ServiceConfiguration &config, const AssetManager &assets, int scaleFactor,
                   QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_tutor(tutor)
    , m_settings(settings)
    , m_config(config)
    , m_assets(assets)
    , m_scaleFactor(scaleFactor)
    , m_rows(new HomePageModel(this))
    // The header is built once: its icons keep the offers as they stand at start.
    , m_likeAnimated(settings.offerRate())
    , m_instagramAnimated(settings.offerInstagram()) {
    connect(&installer, &PackageManager::complete, this, &HomePage::itemReady);
}

HomePage::~HomePage() = default;

QList<QUrl> HomePage::likeFrames() const {
    return AtlasFrames::sources(m_assets, u"like"_s);
}

QList<QUrl> HomePage::instagramFrames() const {
    return AtlasFrames::sources(m_assets, u"instagram"_s);
}

void HomePage::clear() {
    m_sliderTimer.reset();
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
        const auto chart = m_db.getChart(chartid);
        const bool slider = chartid == SliderChart;
        if (!slider) {
            m_rows->append(
                {HomePageModel::Kind::TitleBar, chartid, chart ? chart->name : QString(), nullptr});
        }
        if (!chart)
            continue;
        const QStringList &items = chart->items;
        const int n = int(items.size());
        EntryListModel *entries = nullptr;
        if (slider) {
            entries = new SlideListModel([this](const QString &itemid) {
                return slidePicture(m_config, itemid, m_scaleFactor);
            });
        } else {
            entries = new TileListModel([this](const QString &itemid) {
                return ItemTile::build(m_db, itemid, m_settings.now(), m_config, m_scaleFactor);
            });
        }
        for (int k = qMin(RowLimit, n) - 1; k >= 0; --k)
            entries->append(items.at(k));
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

qsizetype HomePage::cachedTileCount() const {
    qsizetype count = 0;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (const auto *tiles = qobject_cast<const TileListModel *>(m_rows->row(i).entries))
            count += tiles->builtTileCount();
    }
    return count;
}

void HomePage::itemReady(const QString &itemid) {
    // Tiles not built yet will read the new status when they are.
    for (int i = 0; i < m_rows->count(); ++i) {
        if (auto *tiles = qobject_cast<TileListModel *>(m_rows->row(i).entries))
            tiles->refresh(itemid);
    }
}

void HomePage::chartRowScrolled(const QString &chartid, QQuickItem *showAllButton) {
    if (m_scrolledRows.contains(chartid))
        return;
    m_scrolledRows.insert(chartid);
    const auto chart = m_db.getChart(chartid);
    const QString name = chart ? chart->name : QString();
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

void HomePage::itemChosen(const QString &itemid) {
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
