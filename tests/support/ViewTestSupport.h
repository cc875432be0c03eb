#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QQmlError>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

struct DisplayMetrics;
class AssetManager;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

// Pieces that the view tests share: the texture set of a scale factor, a QML engine that serves
// it and collects warnings, and a look-up of items by object name.

// Loads "textures/<scaleFactor>x" of the application folder; nullptr if it does not load.
std::unique_ptr<AssetManager> loadStageTextures(int scaleFactor);

// Appends every QML warning of `engine` to `warnings` instead of printing it.
void collectWarnings(QQmlEngine &engine, QList<QQmlError> &warnings);

// An engine that finds the application's QML modules, lays its views out by `metrics`, serves
// `assets` as "image://atlas" and "image://icons" and collects its warnings in `warnings`.
std::unique_ptr<QQmlEngine> makeViewEngine(AssetManager *assets, QList<QQmlError> &warnings,
                                           const DisplayMetrics &metrics);

// A 1080 × 1920 window in the application's theme showing the stage ("stage": Display.StageWidth ×
// Display.StageHeight scaled to the window's width) with the pop-up layer on top; `belowPopUps` is
// QML placed under the layer. nullptr, with the reason in *error, if it does not load.
std::unique_ptr<QQuickWindow>
makeStageWindow(QQmlEngine &engine, const QByteArray &belowPopUps = {}, QString *error = nullptr);
// Lets deferred deletions run, fails the test once for each collected warning, then closes the
// window before its engine.
void closeStageWindow(std::unique_ptr<QQuickWindow> &window, std::unique_ptr<QQmlEngine> &engine,
                      const QList<QQmlError> &warnings);

// Asks the window for a frame and waits until it has been drawn and shown; false if none came.
bool waitForNextFrame(QQuickWindow &window);

// Views and loaders hang their items in the visual tree, not always in the object tree.
QList<QQuickItem *> visualDescendants(QQuickItem *root);
// The first item below `root` with the object name.
QQuickItem *findItem(QQuickItem *root, const QString &objectName);
// Every visible item below `root` with the object name.
QList<QQuickItem *> shownItems(QQuickItem *root, const QString &objectName);

// A point just inside and one just outside (by `step`) an edge of a touch area.
struct EdgePoints {
    QPointF inside;
    QPointF outside;
};
// The four edges of `area`, each at its middle; the top and bottom ones at x = `across` if given.
QList<EdgePoints> edgePoints(const QRectF &area, double step, std::optional<double> across = {});
