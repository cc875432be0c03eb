#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The title bars' "همه" buttons by chart, as the home page's list has them built right now. A
// title bar is built, recycled and rebuilt independently of its row, in either order, so a row
// asks for its button when it needs it.
class ShowAllButtons : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    Q_INVOKABLE void attach(const QString &chartid, QQuickItem *button);
    // Only the button that is going: a rebuilt title bar may already have replaced it.
    Q_INVOKABLE void detach(const QString &chartid, QQuickItem *button);
    // None while that chart's title bar is not built.
    Q_INVOKABLE QQuickItem *button(const QString &chartid) const;

private:
    QHash<QString, QPointer<QQuickItem>> m_buttons;
};
