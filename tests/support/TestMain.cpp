#include <QGuiApplication>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

#ifdef PELORIN_TEST_APPLICATION
Q_IMPORT_QML_PLUGIN(PelorinPlugin)
Q_IMPORT_QML_PLUGIN(Pelorin_AppPlugin)
#endif
Q_IMPORT_QML_PLUGIN(PelorinEnginePlugin)

// A GUI application so that tests can create Qt Quick windows; tests that need none simply
// never create one. Tests drive the event loop themselves (QCoreApplication::processEvents or
// QSignalSpy::wait on real I/O), never by sleeping for timers.
int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    // Outside Xvfb, controller tests still run; rendering tests need the xcb platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
