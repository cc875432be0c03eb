#include "elements/home/ApplicationExit.h"

#include "utils/Logging.h"

#include <QCoreApplication>

ApplicationExit &ApplicationExit::instance() {
    static ApplicationExit exit;
    return exit;
}

void ApplicationExit::exit() {
    qCInfo(lcStartup) << "leaving the application";
    Q_EMIT exiting();
    QCoreApplication::exit(0);
}
