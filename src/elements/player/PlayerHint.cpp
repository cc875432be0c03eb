/*
 * Opens the first hint in the table whose section the settings still report as due, either as a
 * message panel or as a callout at a control. A call opens at most one, so the later hints wait
 * for later calls. m_hint holds whichever object was opened, and close() tells the two kinds apart
 * by their type.
 */
#include "elements/player/PlayerHint.h"

#include "core/AppSettings.h"
#include "elements/Tutor.h"
#include "elements/dialogs/MessagePanel.h"
#include "engine/ui/Callout.h"
#include "engine/ui/PopUpManager.h"

using namespace Qt::StringLiterals;

PlayerHint::PlayerHint(AppSettings &settings, Tutor &tutor, PopUpManager &popUps,
                       const PlayerLayout &layout, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_tutor(tutor)
    , m_popUps(popUps)
    , m_layout(layout) {}

void PlayerHint::show() {
    struct Hint {
        QString section;
        QString text;
        QRectF control;
    };
    const Hint hints[] = {
        {u"tap"_s,
         tr("اشیایی که چشمک می\u200cزنند را انتخاب کنید تا واکنش جذاب آن\u200cها را ببینید!"),
         {}},
        {u"childlock"_s, tr("در صورت نیاز، از اینجا می\u200cتوانید قفل کودک رو فعال کنید!"),
         m_layout.childlockButton},
        {u"settings"_s,
         tr("برای قطع/وصل صدا یا فعال/غیرفعال کردن تکرار، این گزینه را انتخاب کنید!"),
         m_layout.settingsButton},
        {u"timer"_s,
         tr("با تایمر می\u200cتوانید به صورت خودکار بعد از مدت مشخصی پخش را متوقف کنید!"),
         m_layout.timerButton},
    };
    for (const Hint &hint : hints) {
        if (!m_settings.needTutor(hint.section))
            continue;
        // Marked before it opens, so it counts as shown even if it is closed at once; the sections
        // further down stay due.
        m_settings.disableTutor(hint.section);
        if (hint.control.isNull()) {
            auto *panel = new MessagePanel(tr("راهنما"), hint.text, false, true);
            connect(panel, &Panel::close, panel,
                    [this, panel] { m_popUps.removePopUp(panel, true); });
            m_popUps.addPopUp(panel, MessagePanel::view());
            m_hint = panel;
        } else {
            m_hint = m_tutor.show(tr("راهنما"), hint.text, hint.control);
        }
        return;
    }
}

void PlayerHint::close() {
    // The cast gives null both for a message panel and for no hint at all, hence the second test.
    if (auto *callout = qobject_cast<Callout *>(m_hint))
        callout->close();
    else if (m_hint)
        m_popUps.removePopUp(m_hint, true);
    m_hint.clear();
}
