#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QQmlEngine;
class QJSEngine;

// The stack of pop-ups shown above the scene, bottom first. A pop-up is a controller object
// and the view (QML file) that shows it; the layer view (PopUpLayer.qml) instantiates each
// view with its controller, the modal overlay under each modal pop-up, and centres the
// centred ones on the stage.
//
// The manager never owns a controller: removing a pop-up destroys its view, and the controller
// is deleted only when the remover asks (dispose), because openers usually keep the controller
// until their own close handler is done with it. A controller destroyed elsewhere leaves the
// stack by itself.
class PopUpManager : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
    Q_PROPERTY(QObject *topmost READ topmost NOTIFY topmostChanged FINAL)
    Q_PROPERTY(QQuickItem *layer READ layer WRITE setLayer NOTIFY layerChanged FINAL)

public:
    enum Role { ControllerRole = Qt::UserRole + 1, ViewRole, ModalRole, CentredRole, OverlayRole };

    // No default argument: Qt 6.4 would make a QML singleton of its own with a default
    // constructor instead of calling create().
    explicit PopUpManager(QObject *parent);
    ~PopUpManager() override;

    static PopUpManager *instance();
    static PopUpManager *create(QQmlEngine *, QJSEngine *);

    // Puts `controller` on top, shown by the QML file `view`. Adding a controller that is
    // already shown does nothing.
    void addPopUp(QObject *controller, const QUrl &view, bool modal = true, bool centred = true);
    // Takes `controller` off the stack and destroys its view; `dispose` also deletes the
    // controller (later, so that a caller inside one of its events is not pulled from under).
    Q_INVOKABLE void removePopUp(QObject *controller, bool dispose = false);
    // Home-page rebuilds start from scratch: every pop-up is removed and disposed.
    void removeAllPopUps();

    QObject *topmost() const;
    int count() const { return int(m_popUps.size()); }
    bool contains(const QObject *controller) const;
    QList<QObject *> popUps() const;

    // Overlay colour under a controller's modal pop-up; the theme's when not set.
    void setOverlayColor(QObject *controller, const QColor &color);

    // The stage-sized item the layer draws in, so that anchors can be mapped to its coordinates.
    QQuickItem *layer() const { return m_layer; }
    void setLayer(QQuickItem *layer);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();
    void topmostChanged();
    void layerChanged();

private:
    struct PopUp {
        QPointer<QObject> controller;
        QUrl view;
        bool modal;
        bool centred;
        QColor overlay;
        QMetaObject::Connection destroyed;
    };
    qsizetype indexOf(const QObject *controller) const;
    void removeAt(qsizetype row);

    std::vector<PopUp> m_popUps;
    QPointer<QQuickItem> m_layer;
};
