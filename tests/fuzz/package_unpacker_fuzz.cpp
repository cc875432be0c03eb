// libFuzzer target: any bytes as an item package. Whatever the unpacker makes of them, it must
// not crash, must write nothing outside the item folder, and must leave no staging folder.

#include "core/PackageUnpacker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QTemporaryDir root;
    const QString archive = root.filePath(QStringLiteral("cache/1"));
    const QString item = root.filePath(QStringLiteral("items/1"));
    QDir().mkpath(root.filePath(QStringLiteral("cache")));
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    file.close();

    PackageUnpacker::Limits limits;
    limits.maxTotalBytes = 4 * 1024 * 1024;
    limits.maxEntries = 64;
    const auto result =
        PackageUnpacker(archive, item, limits).run([](int) {}, [](const QString &) {});

    QDirIterator it(root.path(),
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(root.path()).relativeFilePath(it.next());
        const bool allowed = path == QStringLiteral("cache") || path == QStringLiteral("cache/1") ||
                             path == QStringLiteral("items") ||
                             (result.ok && (path == QStringLiteral("items/1") ||
                                            path.startsWith(QStringLiteral("items/1/"))));
        if (!allowed || it.fileInfo().isSymLink())
            std::abort();
    }
    return 0;
}
