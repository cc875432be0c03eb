#include <QCoreApplication>

#include <benchmark/benchmark.h>

// The main of every benchmark program that has no set-up of its own: a Qt application object,
// for the code under measurement that posts events or starts timers.
int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
