#include "FeatureFigure.h"
#include "SampleCatalogue.h"
#include "SoundMaker.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[]) {
    // Fonts for the slides' titles need a GUI application; it never opens a window.
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Builds the sample catalogue of the development service"_s);
    parser.addHelpOption();
    const QCommandLineOption out(u"out"_s, u"Catalogue folder to write."_s, u"DIR"_s);
    const QCommandLineOption work(u"work"_s, u"Folder for intermediate sound files."_s, u"DIR"_s);
    const QCommandLineOption espeak(u"espeak"_s, u"espeak-ng program."_s, u"PATH"_s,
                                    u"espeak-ng"_s);
    const QCommandLineOption lame(u"lame"_s, u"lame program."_s, u"PATH"_s, u"lame"_s);
    const QCommandLineOption figures(
        u"figures"_s, u"Folder for the skeleton feature figure the engine's tests load."_s,
        u"DIR"_s);
    parser.addOptions({out, work, espeak, lame, figures});
    parser.process(application);
    if (!parser.isSet(out) || !parser.isSet(work)) {
        std::fprintf(stderr, "--out and --work are needed\n");
        return 2;
    }
    const SoundMaker sounds(parser.value(work), parser.value(espeak), parser.value(lame));
    QString error;
    if (parser.isSet(figures) && !FeatureFigure::write(parser.value(figures), &error)) {
        std::fprintf(stderr, "samplecontent: %s\n", qPrintable(error));
        return 1;
    }
    if (!SampleCatalogue().write(parser.value(out), sounds, &error)) {
        std::fprintf(stderr, "samplecontent: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
