// Any bytes as the body of a login, item-info or chart answer: decoded as the request channel
// decodes it, then stored by each handler. No handler may crash or leave a transaction open.
#include "FuzzQuiet.h"
#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Bazaar.h"
#include "core/Database.h"
#include "core/ServiceConfiguration.h"
#include "platform/Analytics.h"
#include "platform/StoreBackend.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QVariantMap>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct Store {
    QTemporaryDir dir;
    // One database for the whole run: opening derives the key, which is slow on purpose.
    Database database{dir.filePath(QStringLiteral("db")), QStringLiteral("FuzzPassphrase"),
                      1004002};
    AppSettings settings{database};
    const ServiceConfiguration config;
    Bazaar bazaar{database, StoreBackend::instance(), QStringLiteral("android"), config};
    const std::unique_ptr<Analytics> analytics = Analytics::create();
    API api{database, bazaar, settings, config, *analytics, 1004002};
};

Store *store = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    silenceQtMessages();
    new QCoreApplication(*argc, *argv);
    store = new Store;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const API::Data body =
        API::parseBody(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    store->api.handleLoginAnswer(body, {});
    store->api.handleItemInfoAnswer(body,
                                    QVariantMap{{QStringLiteral("itemid"), QStringLiteral("101")}});
    store->api.handleChartAnswer(body,
                                 QVariantMap{{QStringLiteral("chartid"), QStringLiteral("songs")}});
    if (store->database.inTransaction())
        std::abort();
    return 0;
}
