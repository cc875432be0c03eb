#pragma once

#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

// Shared by the benchmarks that measure our component against a reference command (curl,
// unzip) in the same run: peak memory through the kernel's counters, and one set of counters.

// Resets the process's peak resident memory ("VmHWM") to its current size.
inline void resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A "/proc/self/status" field in KiB, such as "VmRSS:" or "VmHWM:"; 0 when it cannot be read.
inline qint64 statusKiB(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Throughput of ours and of the reference, their ratio and our peak memory growth.
inline void reportComparison(benchmark::State &state, qint64 bytes, double oursSeconds,
                             double referenceSeconds, const std::string &reference,
                             qint64 peakGrowthKiB) {
    constexpr double MiB = 1024 * 1024;
    const double runs = static_cast<double>(state.iterations());
    state.counters["ours_MiB_per_s"] = bytes / MiB / (oursSeconds / runs);
    state.counters[reference + "_MiB_per_s"] = bytes / MiB / (referenceSeconds / runs);
    state.counters["ratio_to_" + reference] = referenceSeconds / oursSeconds;
    state.counters["peak_growth_MiB"] = peakGrowthKiB / 1024.0;
}
