#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class EventDispatcher;

// The player screen as the item flow drives it: shown as a pop-up (its controller sends
// "playerBack" when the user leaves), loaded after it is shown, unloaded before it is removed.
class ItemPlayer {
public:
    virtual ~ItemPlayer() = default;

    // The pop-up's controller, which the pop-up manager disposes.
    virtual EventDispatcher *controller() = 0;
    virtual QUrl view() const = 0;
    virtual QString getItemid() const = 0;
    virtual void LoadData() = 0;
    virtual void unload() = 0;
    // The back key over the player: leaving, unless the child lock refuses it.
    virtual void backAction() = 0;
};

using PlayerFactory = std::function<std::unique_ptr<ItemPlayer>(const QString &itemid)>;
