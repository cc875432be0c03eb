#pragma once

#include <QList>
#include <QQmlError>
#include <QString>

#include <memory>

class AssetManager;
class QQmlEngine;
class QQuickItem;

// Pieces that the view tests share: the texture set of the running scale factor, a QML engine
// that serves it and collects warnings, and a look-up of items by object name.

// Loads "textures/<ScaleFactor>x" of the application folder; nullptr if it does not load.
std::unique_ptr<AssetManager> loadStageTextures();

// An engine that finds the application's QML modules, serves `assets` as "image://atlas" and
// appends every QML warning to `warnings` instead of printing it.
std::unique_ptr<QQmlEngine> makeViewEngine(AssetManager *assets, QList<QQmlError> &warnings);

// Views and loaders hang their items in the visual tree, not always in the object tree.
QList<QQuickItem *> visualDescendants(QQuickItem *root);
// The first item below `root` with the object name.
QQuickItem *findItem(QQuickItem *root, const QString &objectName);
