#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

class PopUpManager;
class QQmlEngine;
class QJSEngine;

// The device's back key (Escape on the desktop, Qt::Key_Back on Android), handled in one place:
// at most one handler is installed at a time, and the window calls press(). The handler
// usually acts on the topmost pop-up through actOnTopmost(), whose rules say what the back key
// does to a pop-up of each kind; a pop-up of a kind without a rule is removed and disposed
// (its own back action does not run).
class BackKey : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using Handler = std::function<void()>;
    // Acts on `popUp` and answers true, or answers false to leave it to the default removal.
    using Rule = std::function<bool(QObject *popUp)>;

    static BackKey *instance();
    static BackKey *create(QQmlEngine *, QJSEngine *);

    // Replaces the installed handler.
    void install(Handler handler);
    void uninstall();

    // The key went down: the handler runs. False when none is installed, so that the caller
    // may let the system act.
    Q_INVOKABLE bool press();

    // The rule for pop-ups whose controller is a `kind` (or derives from it); replaces an
    // earlier rule for the same kind. Rules are tried newest first.
    void setRule(const QMetaObject &kind, Rule rule);
    void clearRules();

    // Acts on the topmost pop-up of `popUps` by its rule, or removes and disposes it. False
    // when there is no pop-up.
    bool actOnTopmost(PopUpManager &popUps) const;

private:
    BackKey() = default;

    struct KindRule {
        const QMetaObject *kind;
        Rule rule;
    };
    Handler m_handler;
    std::vector<KindRule> m_rules;
};
