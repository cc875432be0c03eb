#pragma once

class QLocale;

// The look and the language of the application's texts.
class AppText {
public:
    AppText() = delete;

    // Makes the embedded IranSans the application's font; false, with a log line, when the
    // font cannot be loaded.
    static bool loadFont();
    // Installs the built-in translation of the locale's languages, replacing the one installed
    // before; false, leaving the texts as written, when there is none (as for Persian, the
    // language they are written in).
    static bool loadTranslation(const QLocale &locale);
};
