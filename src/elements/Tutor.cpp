#include "elements/Tutor.h"

#include "core/AppSettings.h"
#include "elements/dialogs/MessagePanel.h"
#include "engine/ui/Callout.h"
#include "engine/ui/PopUpManager.h"

#include <QPointer>

#include <type_traits>

Tutor::Tutor(AppSettings &settings, PopUpManager &popUps, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_popUps(popUps) {
    Callout::Defaults defaults;
    defaults.padding = 0;
    defaults.arrowSize = 12;
    Callout::setDefaults(defaults);
}

template <typename Anchor>
Callout *Tutor::open(const QString &caption, const QString &text, const Anchor &control) {
    auto *panel = new MessagePanel(caption, text, false, true);
    auto *callout = new Callout(panel, MessagePanel::view());
    if constexpr (std::is_same_v<Anchor, QRectF>)
        callout->setAnchorRect(control);
    else
        callout->setAnchorItem(control);
    QObject::connect(panel, &Panel::close, callout, &Callout::close);
    callout->show(m_popUps);
    return callout;
}

namespace {

// A control that is gone, or not on a window, has no place on the stage to point at.
bool isLive(const QQuickItem *control) {
    return control && control->window();
}

} // namespace

Callout *Tutor::show(const QString &caption, const QString &text, QQuickItem *control) {
    return isLive(control) ? open(caption, text, control) : nullptr;
}

Callout *Tutor::show(const QString &caption, const QString &text, const QRectF &control) {
    return open(caption, text, control);
}

template <typename Anchor>
Callout *Tutor::once(const QString &section, const QString &caption, const QString &text,
                     const Anchor &control) {
    if (!m_settings.needTutor(section))
        return nullptr;
    m_settings.disableTutor(section);
    return open(caption, text, control);
}

Callout *Tutor::showOnce(const QString &section, const QString &caption, const QString &text,
                         QQuickItem *control) {
    // The section stays due for a later chance with a live control.
    return isLive(control) ? once(section, caption, text, control) : nullptr;
}

Callout *Tutor::showOnce(const QString &section, const QString &caption, const QString &text,
                         const QRectF &control) {
    return once(section, caption, text, control);
}
