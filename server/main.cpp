#include "Catalogue.h"
#include "DevService.h"
#include "ServiceSettings.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    QString error;
    auto settings = ServiceSettings::parse(application.arguments(), &error);
    if (!settings) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    auto catalogue = Catalogue::load(settings->catalogueDir, &error);
    if (!catalogue) {
        std::fprintf(stderr, "catalogue: %s\n", qPrintable(error));
        return 1;
    }

    // SIGINT and SIGTERM are taken by a thread of their own, which stops the server; the
    // request threads inherit the blocked mask, so no handler ever runs inside them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    DevService service(std::move(*settings), std::move(*catalogue));
    const int port = service.bind(&error);
    if (port == 0) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::thread stopper([&service, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        service.stop();
    });
    std::printf("listening on https://127.0.0.1:%d\n", port);
    std::fflush(stdout);
    const bool served = service.serve();
    if (stopper.joinable()) {
        // serve() also ends when listening fails; wake the signal thread so it can finish.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    return served ? 0 : 1;
}
