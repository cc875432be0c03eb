#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AssetManager;
class QQmlEngine;
class QJSEngine;

// The root of the display: shared text defaults and colours, the settings, and the scene
// shown now. Its view (Root.qml) shows the active scene.
class Root : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(RootController)
    QML_SINGLETON
    Q_PROPERTY(QString activeScene READ activeScene NOTIFY activeSceneChanged)

public:
    static Root *create(QQmlEngine *, QJSEngine *);
    static Root *instance();

    // Construction: text defaults and the stored settings.
    void construct();
    void start(AssetManager *assets);
    // Replaces the shown scene (disposing the old one) by a new instance of the named scene.
    void showScene(const QString &scene);
    QString activeScene() const { return m_activeScene; }

Q_SIGNALS:
    void activeSceneChanged();

private:
    Root() = default;
    QString m_activeScene;
};
