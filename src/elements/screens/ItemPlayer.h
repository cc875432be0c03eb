#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// The player screen as the item flow drives it: shown as a pop-up, loaded after it is shown,
// unloaded before it is removed; playerBack() when the user leaves.
class ItemPlayer : public QObject {
    Q_OBJECT
public:
    // The pop-up's controller, which the pop-up manager disposes.
    virtual QObject *controller() = 0;
    virtual QUrl view() const = 0;
    virtual QString getItemid() const = 0;
    virtual void LoadData() = 0;
    virtual void unload() = 0;
    // The back key over the player: leaving, unless the child lock refuses it.
    virtual void backAction() = 0;

Q_SIGNALS:
    void playerBack();
};

using PlayerFactory = std::function<std::unique_ptr<ItemPlayer>(const QString &itemid)>;
