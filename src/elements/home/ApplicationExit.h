#pragma once

#include <QObject>

// Ends the application at once; nothing needs saving, since every setting is stored when it
// changes. Listeners of exiting() learn of it first.
class ApplicationExit : public QObject {
    Q_OBJECT
public:
    static ApplicationExit &instance();

    void exit();

Q_SIGNALS:
    void exiting();

private:
    ApplicationExit() = default;
};
