#include "AppText.h"

#include "utils/Logging.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTranslator>

bool AppText::loadFont() {
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/IranSans.ttf"));
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(u"IranSans")) {
        qCCritical(lcStartup) << "the embedded font IranSans cannot be loaded";
        return false;
    }
    QGuiApplication::setFont(QFont(QStringLiteral("IranSans")));
    return true;
}

bool AppText::loadTranslation(const QLocale &locale) {
    static QTranslator translator; // installed for the rest of the process
    QCoreApplication::removeTranslator(&translator);
    if (!translator.load(locale, QStringLiteral("pelorin"), QStringLiteral("_"),
                         QStringLiteral(":/i18n")))
        return false;
    return QCoreApplication::installTranslator(&translator);
}
