#include "platform/LaunchOptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

LaunchOptions &currentOptions() {
    static LaunchOptions options;
    return options;
}

std::optional<int> positiveNumber(const QString &text, int minimum = 1) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<LaunchOptions> LaunchOptions::parse(const QStringList &arguments, QString *error) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Settings file replacing built settings."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Application storage folder."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption pushToken(QStringLiteral("push-token"),
                                       QStringLiteral("The push client's current token."),
                                       QStringLiteral("TOKEN"));
    const QCommandLineOption offline(QStringLiteral("offline"),
                                     QStringLiteral("Report no network connection."));
    const QCommandLineOption audio(
        QStringLiteral("audio"),
        QStringLiteral("Audio output: 'null' for a clock-driven null output."),
        QStringLiteral("OUTPUT"));
    const QCommandLineOption play(QStringLiteral("play"),
                                  QStringLiteral("Open the player on an installed item folder."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption watch(QStringLiteral("watch"),
                                   QStringLiteral("With --play: reload the item when its files "
                                                  "change."));
    const QCommandLineOption check(QStringLiteral("check"),
                                   QStringLiteral("Check an item folder or package, print what "
                                                  "to fix and exit (status 1 when there is "
                                                  "something)."),
                                   QStringLiteral("DIR"));
    const QCommandLineOption screen(QStringLiteral("screen"),
                                    QStringLiteral("Device screen in pixels."),
                                    QStringLiteral("WxH"));
    const QCommandLineOption dpi(QStringLiteral("dpi"), QStringLiteral("Device screen density."),
                                 QStringLiteral("N"));
    const QCommandLineOption androidApi(QStringLiteral("android-api"),
                                        QStringLiteral("Device Android API level."),
                                        QStringLiteral("N"));
    const QCommandLineOption statusBar(QStringLiteral("status-bar"),
                                       QStringLiteral("Device status-bar height in pixels."),
                                       QStringLiteral("PX"));
    parser.addOptions({config, dataDir, pushToken, offline, audio, play, watch, check, screen, dpi,
                       androidApi, statusBar});
    const QCommandLineOption help = parser.addHelpOption();

    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        // Not repeated: a stray argument may be a value (a token) that lost its option.
        *error = QStringLiteral("unexpected argument: every argument is an option (see --help)");
        return std::nullopt;
    }

    LaunchOptions options;
    if (parser.isSet(help)) {
        options.helpText = parser.helpText();
        return options;
    }
    options.configFile = parser.value(config);
    options.dataDir = parser.value(dataDir);
    if (parser.isSet(pushToken))
        options.pushToken = parser.value(pushToken);
    options.offline = parser.isSet(offline);
    if (parser.isSet(audio)) {
        if (parser.value(audio) != u"null") {
            *error = QStringLiteral("--audio accepts only 'null'");
            return std::nullopt;
        }
        options.nullAudio = true;
    }
    options.playDir = parser.value(play);
    options.watch = parser.isSet(watch);
    options.checkDir = parser.value(check);
    if (options.watch && options.playDir.isEmpty()) {
        *error = QStringLiteral("--watch needs --play DIR");
        return std::nullopt;
    }
    if (parser.isSet(check) && options.checkDir.isEmpty()) {
        *error = QStringLiteral("--check needs an item folder");
        return std::nullopt;
    }
    if (!options.checkDir.isEmpty() && !options.playDir.isEmpty()) {
        *error = QStringLiteral("--check and --play cannot be combined");
        return std::nullopt;
    }
    if (parser.isSet(screen)) {
        const auto match =
            QRegularExpression(QStringLiteral("^([0-9]+)x([0-9]+)$")).match(parser.value(screen));
        if (!match.hasMatch() || match.captured(1).toInt() <= 0 || match.captured(2).toInt() <= 0) {
            *error = QStringLiteral("--screen expects WxH in pixels, for example 1080x1920");
            return std::nullopt;
        }
        options.screen = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    const struct {
        const QCommandLineOption &option;
        int &target;
        int minimum;
    } numbers[] = {{dpi, options.dpi, 1},
                   {androidApi, options.androidApi, 1},
                   {statusBar, options.statusBar, 0}};
    for (const auto &number : numbers) {
        if (!parser.isSet(number.option))
            continue;
        const auto value = positiveNumber(parser.value(number.option), number.minimum);
        if (!value) {
            *error = QStringLiteral("--%1 expects a number").arg(number.option.names().first());
            return std::nullopt;
        }
        number.target = *value;
    }
    return options;
}

bool LaunchOptions::runsWithoutDisplay(int argc, const char *const *argv) {
    // Every spelling QCommandLineParser accepts here: --check DIR, --check=DIR, -check DIR, and
    // the help option's -h, -?, --help, -help.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--")
            break;
        if (argument == "--check" || argument == "-check" || argument.startsWith("--check=") ||
            argument.startsWith("-check="))
            return true;
        if (argument == "-h" || argument == "-?" || argument == "--help" || argument == "-help")
            return true;
    }
    return false;
}

const LaunchOptions &LaunchOptions::current() {
    return currentOptions();
}

void LaunchOptions::setCurrent(const LaunchOptions &options) {
    currentOptions() = options;
}
