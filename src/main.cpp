#include "Pelorin.h"

#include <QGuiApplication>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(PelorinPlugin)
Q_IMPORT_QML_PLUGIN(PelorinEnginePlugin)

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Pelorin pelorin;
    return app.exec();
}
