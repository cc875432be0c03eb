// Downloading a 256 MiB package from the development service on loopback with the resumable
// downloader, against curl fetching the same file with the same headers in the same run.
// Counters: bytes per second of each, their ratio, and the downloader's peak memory growth.
//
// The service and its CA are taken from the build folder (the parent of this program's
// folder, or PELORIN_BUILD_DIR).

#include "extension/FileDownloader.h"
#include "utils/Configuration.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "ComparisonReport.h"
#include "support/BenchService.h"

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 PackageSize = 256 * MiB;

bool writeCatalogue(const QString &folder) {
    QDir().mkpath(folder + QStringLiteral("/packages/1x"));
    QFile catalogue(folder + QStringLiteral("/catalogue.json"));
    if (!catalogue.open(QIODevice::WriteOnly) || catalogue.write(R"({"charts":[],"items":[]})") < 0)
        return false;
    QFile package(folder + QStringLiteral("/packages/1x/1.zip"));
    if (!package.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator generator(1);
    QByteArray chunk(MiB, Qt::Uninitialized);
    for (qint64 written = 0; written < PackageSize; written += chunk.size()) {
        generator.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        if (package.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

// The same request as the downloader's; the credential reaches curl on its standard input,
// never on its command line.
bool fetchWithCurl(const QString &url, const QString &target) {
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-sS"), QStringLiteral("--fail"), QStringLiteral("--cacert"),
                buildDir() + QStringLiteral("/devcert/ca.pem"), QStringLiteral("-o"), target,
                QStringLiteral("-K"), QStringLiteral("-")});
    const QByteArray credential =
        Configuration::instance().value(ConfigKey::DownloadCredential).toLatin1();
    curl.write("url = \"" + url.toLatin1() + "\"\n");
    curl.write("header = \"Authorization: Basic " + credential + "\"\n");
    curl.write("header = \"Range: bytes=0-\"\n");
    curl.write("header = \"Accept-Encoding: identity\"\n");
    curl.closeWriteChannel();
    return curl.waitForFinished(-1) && curl.exitCode() == 0;
}

bool fetchWithDownloader(const QString &url, const QString &target) {
    FileDownloader downloader;
    QEventLoop loop;
    bool complete = false;
    QObject::connect(&downloader, &FileDownloader::complete, [&] {
        complete = true;
        loop.quit();
    });
    QObject::connect(&downloader, &FileDownloader::ioError, &loop, &QEventLoop::quit);
    downloader.resumeDownloading(url, target, 0, {});
    loop.exec();
    return complete;
}

void BM_DownloadAgainstCurl(benchmark::State &state) {
    QTemporaryDir dir;
    const QString catalogue = dir.filePath(QStringLiteral("catalogue"));
    if (!writeCatalogue(catalogue)) {
        state.SkipWithError("cannot write the catalogue");
        return;
    }
    BenchService service;
    const quint16 port = service.start(catalogue);
    if (port == 0) {
        state.SkipWithError("the development service did not start");
        return;
    }
    Configuration::instance().setValue(ConfigKey::CaFile,
                                       buildDir() + QStringLiteral("/devcert/ca.pem"));
    const QString url = QStringLiteral("https://localhost:%1/items/1x/1").arg(port);
    const QString target = dir.filePath(QStringLiteral("1.part"));

    double oursSeconds = 0;
    double curlSeconds = 0;
    qint64 peakGrowthKiB = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool curlDone = fetchWithCurl(url, target);
        curlSeconds += timer.nsecsElapsed() / 1e9;
        QFile::remove(target);
        if (!curlDone) {
            state.SkipWithError("curl failed");
            return;
        }

        const qint64 before = statusKiB("VmRSS:");
        resetPeakMemory();
        timer.restart();
        const bool done = fetchWithDownloader(url, target);
        oursSeconds += timer.nsecsElapsed() / 1e9;
        peakGrowthKiB = qMax(peakGrowthKiB, statusKiB("VmHWM:") - before);
        const qint64 size = QFileInfo(target).size();
        QFile::remove(target);
        if (!done || size != PackageSize) {
            state.SkipWithError("the downloader failed");
            return;
        }
    }
    reportComparison(state, PackageSize, oursSeconds, curlSeconds, "curl", peakGrowthKiB);
}

BENCHMARK(BM_DownloadAgainstCurl)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
