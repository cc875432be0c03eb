// Unpacking a 256 MiB item package (a few large files and about fifty small ones) with the
// installer's unpacker, against the unzip command on the same archive in the same run.
// Counters: bytes per second of each, their ratio, and the unpacker's peak memory growth.

#include "core/PackageUnpacker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "ComparisonReport.h"

#include <zip.h>

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr int LargeFiles = 4;
constexpr qint64 LargeSize = 60 * MiB;
constexpr int SmallFiles = 50;
constexpr qint64 SmallSize = 320 * 1024;

// Half random, half repetitive bytes, so that deflate has real work on both kinds.
bool writeContent(const QString &path, qint64 size, quint32 seed) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator generator(seed);
    QByteArray chunk(MiB, Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += chunk.size()) {
        for (qsizetype i = 0; i < chunk.size(); i += 4) {
            const quint32 value = (i / 4096) % 2 ? generator.generate() : quint32(i / 64);
            memcpy(chunk.data() + i, &value, 4);
        }
        const qint64 part = qMin<qint64>(chunk.size(), size - written);
        if (file.write(chunk.constData(), part) != part)
            return false;
    }
    return true;
}

// Entries are added from files, so building the archive never holds it in memory.
bool buildArchive(const QString &folder, const QString &archive) {
    int error = 0;
    zip_t *zip =
        zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    const auto add = [&](const QString &name, qint64 size, quint32 seed) {
        const QString source = folder + u'/' + name;
        if (!writeContent(source, size, seed))
            return false;
        zip_source_t *file = zip_source_file(zip, QFile::encodeName(source).constData(), 0, -1);
        return file && zip_file_add(zip, name.toUtf8().constData(), file, ZIP_FL_ENC_UTF_8) >= 0;
    };
    bool ok = zip_dir_add(zip, "sounds/", ZIP_FL_ENC_UTF_8) >= 0;
    for (int i = 1; ok && i <= LargeFiles; ++i)
        ok = add(QString::number(i), LargeSize, i);
    for (int i = 0; ok && i < SmallFiles; ++i)
        ok = add(QStringLiteral("sounds/effect%1.mp3").arg(i), SmallSize, 100 + i);
    if (!ok) {
        zip_discard(zip);
        return false;
    }
    return zip_close(zip) == 0;
}

void BM_InstallAgainstUnzip(benchmark::State &state) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("content/sounds")));
    const QString archive = dir.filePath(QStringLiteral("package.zip"));
    if (!buildArchive(dir.filePath(QStringLiteral("content")), archive)) {
        state.SkipWithError("cannot build the archive");
        return;
    }
    QDir(dir.filePath(QStringLiteral("content"))).removeRecursively();
    const qint64 total = LargeFiles * LargeSize + SmallFiles * SmallSize;

    double oursSeconds = 0;
    double unzipSeconds = 0;
    qint64 peakGrowthKiB = 0;
    for (auto _ : state) {
        const QString byUnzip = dir.filePath(QStringLiteral("unzip"));
        QElapsedTimer timer;
        timer.start();
        const int unzipCode =
            QProcess::execute(QStringLiteral("unzip"), {QStringLiteral("-qq"), QStringLiteral("-o"),
                                                        archive, QStringLiteral("-d"), byUnzip});
        unzipSeconds += timer.nsecsElapsed() / 1e9;
        QDir(byUnzip).removeRecursively();
        if (unzipCode != 0) {
            state.SkipWithError("unzip failed");
            return;
        }

        const QString item = dir.filePath(QStringLiteral("items/1"));
        const qint64 before = statusKiB("VmRSS:");
        resetPeakMemory();
        timer.restart();
        const auto result =
            PackageUnpacker(archive, item, {}).run([](int) {}, [](const QString &) {});
        oursSeconds += timer.nsecsElapsed() / 1e9;
        peakGrowthKiB = qMax(peakGrowthKiB, statusKiB("VmHWM:") - before);
        QDir(item).removeRecursively();
        if (!result.ok || result.bytes != total) {
            state.SkipWithError("the unpacker failed");
            return;
        }
    }
    reportComparison(state, total, oursSeconds, unzipSeconds, "unzip", peakGrowthKiB);
}

BENCHMARK(BM_InstallAgainstUnzip)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
