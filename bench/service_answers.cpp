// How long the development service takes to answer on a kept HTTPS connection: one thumbnail
// request at a time (the time to its last byte; before TCP_NODELAY the answer's second write
// waited some 40 ms for the client's delayed acknowledgement), and two requests pipelined in
// one TLS record (the second used to wait for the 5 s keep-alive to close the connection).
// Each iteration is one exchange on the same connection; the service runs from the build folder
// with the sample catalogue.

#include <QByteArray>
#include <QSslConfiguration>
#include <QSslSocket>

#include <benchmark/benchmark.h>

#include "support/BenchService.h"

namespace {

const QByteArray Request = "GET /img/101_1x.jpg HTTP/1.1\r\nHost: localhost\r\n\r\n";

QSslConfiguration trusted() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(buildDir() + QStringLiteral("/devcert/ca.pem"));
    return configuration;
}

// Reads `count` whole answers (headers and a Content-Length body); false on a timeout or close.
bool readAnswers(QSslSocket &socket, int count, QByteArray &buffer) {
    for (int answer = 0; answer < count;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end >= 0) {
            const qsizetype field = buffer.toLower().indexOf("content-length:");
            const qsizetype lineEnd = buffer.indexOf("\r\n", field);
            const qsizetype length =
                field >= 0 && field < end
                    ? buffer.mid(field + 15, lineEnd - field - 15).trimmed().toLongLong()
                    : 0;
            if (buffer.size() >= end + 4 + length) {
                buffer.remove(0, end + 4 + length);
                ++answer;
                continue;
            }
        }
        if (!socket.waitForReadyRead(20000))
            return false;
        buffer += socket.readAll();
    }
    return true;
}

void exchange(benchmark::State &state, int pipelined) {
    BenchService service;
    const quint16 port = service.start(QStringLiteral(PELORIN_CATALOGUE_DIR));
    if (port == 0) {
        state.SkipWithError("the development service did not start");
        return;
    }
    QSslSocket socket;
    socket.setSslConfiguration(trusted());
    socket.connectToHostEncrypted(QStringLiteral("localhost"), port);
    if (!socket.waitForEncrypted(20000)) {
        state.SkipWithError("no TLS connection");
        return;
    }
    QByteArray requests;
    for (int i = 0; i < pipelined; ++i)
        requests += Request;
    QByteArray buffer;
    for (auto _ : state) {
        socket.write(requests);
        if (!readAnswers(socket, pipelined, buffer)) {
            state.SkipWithError("an answer did not come");
            return;
        }
    }
}

void BM_KeptConnectionAnswer(benchmark::State &state) {
    exchange(state, 1);
}

void BM_PipelinedPairInOneRecord(benchmark::State &state) {
    exchange(state, 2);
}

// The service ends a kept connection after 5 requests, so each repetition (a service and a
// connection of its own) makes at most 4.
BENCHMARK(BM_KeptConnectionAnswer)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4)
    ->Repetitions(8)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PipelinedPairInOneRecord)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2)
    ->Repetitions(8)
    ->ReportAggregatesOnly(true);

} // namespace
