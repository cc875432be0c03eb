#include "engine/ui/BackKey.h"

#include "engine/ui/PopUpManager.h"

#include <QQmlEngine>

BackKey *BackKey::instance() {
    static BackKey backKey;
    return &backKey;
}

BackKey *BackKey::create(QQmlEngine *, QJSEngine *) {
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void BackKey::install(Handler handler) {
    m_handler = std::move(handler);
}

void BackKey::uninstall() {
    m_handler = nullptr;
}

bool BackKey::press() {
    if (!m_handler)
        return false;
    // A copy: the handler may install another one while it runs.
    const Handler handler = m_handler;
    handler();
    return true;
}

void BackKey::setRule(const QMetaObject &kind, Rule rule) {
    std::erase_if(m_rules, [&kind](const KindRule &entry) { return entry.kind == &kind; });
    m_rules.push_back({&kind, std::move(rule)});
}

void BackKey::clearRules() {
    m_rules.clear();
}

bool BackKey::actOnTopmost(PopUpManager &popUps) const {
    QObject *top = popUps.topmost();
    if (!top)
        return false;
    for (auto it = m_rules.rbegin(); it != m_rules.rend(); ++it) {
        if (top->metaObject()->inherits(it->kind)) {
            // A copy: the rule may replace the rules while it runs.
            const Rule rule = it->rule;
            if (rule(top))
                return true;
            break;
        }
    }
    popUps.removePopUp(top, true);
    return true;
}
