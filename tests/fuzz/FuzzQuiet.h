#pragma once

#include <QtGlobal>

// Bad input is expected here; the parsers' warnings would only slow the fuzzer down.
inline void silenceQtMessages() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}
