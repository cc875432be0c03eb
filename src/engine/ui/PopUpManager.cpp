#include "engine/ui/PopUpManager.h"

#include "engine/EngineLogging.h"
#include "engine/ui/UiTheme.h"

#include <QQmlEngine>
#include <QQuickItem>

PopUpManager::PopUpManager(QObject *parent)
    : QAbstractListModel(parent) {}

PopUpManager::~PopUpManager() {
    for (const PopUp &popUp : m_popUps)
        disconnect(popUp.destroyed);
}

PopUpManager *PopUpManager::instance() {
    static PopUpManager manager(nullptr);
    return &manager;
}

PopUpManager *PopUpManager::create(QQmlEngine *, QJSEngine *) {
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void PopUpManager::addPopUp(QObject *controller, const QUrl &view, bool modal, bool centred) {
    if (!controller || contains(controller))
        return;
    if (!view.isValid())
        qCWarning(lcEngineUi) << "pop-up" << controller << "has no view";
    // A view owned by QML would be deleted by the garbage collector under the stack's feet.
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    const int row = count();
    beginInsertRows({}, row, row);
    PopUp popUp{controller, view, modal, centred, {}, {}};
    popUp.destroyed = connect(controller, &QObject::destroyed, this, [this](QObject *gone) {
        // The QPointer is already null here, so the entry is found by elimination.
        for (qsizetype i = 0; i < qsizetype(m_popUps.size()); ++i) {
            if (m_popUps[i].controller.isNull() || m_popUps[i].controller == gone) {
                removeAt(i);
                return;
            }
        }
    });
    m_popUps.push_back(std::move(popUp));
    endInsertRows();
    Q_EMIT countChanged();
    Q_EMIT topmostChanged();
}

void PopUpManager::removePopUp(QObject *controller, bool dispose) {
    const qsizetype row = indexOf(controller);
    if (row < 0)
        return;
    removeAt(row);
    if (dispose)
        controller->deleteLater();
}

void PopUpManager::removeAllPopUps() {
    while (!m_popUps.empty()) {
        QPointer<QObject> controller = m_popUps.back().controller;
        removeAt(qsizetype(m_popUps.size()) - 1);
        if (controller)
            controller->deleteLater();
    }
}

void PopUpManager::removeAt(qsizetype row) {
    const bool wasTop = row == qsizetype(m_popUps.size()) - 1;
    beginRemoveRows({}, int(row), int(row));
    disconnect(m_popUps[size_t(row)].destroyed);
    m_popUps.erase(m_popUps.begin() + row);
    endRemoveRows();
    Q_EMIT countChanged();
    if (wasTop)
        Q_EMIT topmostChanged();
}

qsizetype PopUpManager::indexOf(const QObject *controller) const {
    if (!controller)
        return -1;
    for (qsizetype i = 0; i < qsizetype(m_popUps.size()); ++i) {
        if (m_popUps[size_t(i)].controller == controller)
            return i;
    }
    return -1;
}

QObject *PopUpManager::topmost() const {
    return m_popUps.empty() ? nullptr : m_popUps.back().controller.data();
}

bool PopUpManager::contains(const QObject *controller) const {
    return indexOf(controller) >= 0;
}

QList<QObject *> PopUpManager::popUps() const {
    QList<QObject *> result;
    for (const PopUp &popUp : m_popUps)
        result << popUp.controller.data();
    return result;
}

void PopUpManager::setOverlayColor(QObject *controller, const QColor &color) {
    const qsizetype row = indexOf(controller);
    if (row < 0)
        return;
    m_popUps[size_t(row)].overlay = color;
    const QModelIndex at = index(int(row));
    Q_EMIT dataChanged(at, at, {OverlayRole});
}

void PopUpManager::setLayer(QQuickItem *layer) {
    if (m_layer == layer)
        return;
    m_layer = layer;
    Q_EMIT layerChanged();
}

int PopUpManager::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant PopUpManager::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const PopUp &popUp = m_popUps[size_t(index.row())];
    switch (role) {
    case ControllerRole:
        return QVariant::fromValue(popUp.controller.data());
    case ViewRole:
        return popUp.view;
    case ModalRole:
        return popUp.modal;
    case CentredRole:
        return popUp.centred;
    case OverlayRole:
        return popUp.overlay.isValid() ? popUp.overlay : UiTheme::instance()->overlayColor();
    default:
        return {};
    }
}

QHash<int, QByteArray> PopUpManager::roleNames() const {
    return {{ControllerRole, "controller"},
            {ViewRole, "view"},
            {ModalRole, "modal"},
            {CentredRole, "centred"},
            {OverlayRole, "overlayColor"}};
}
