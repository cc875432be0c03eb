#pragma once

#include "engine/ui/Callout.h"

#include <QObject>
#include <QQuickItem>
#include <QRectF>

class AppSettings;
class PopUpManager;

// The one-time hint callouts: a MessagePanel in the hint look, in a modal callout beside the
// control it explains, over a dimmed stage. Creating it sets the callout factories of the
// whole application (no skin and no padding, for the panel gives the look; a black overlay at
// half opacity). Which hints are still due is the settings' "tutor" sections; the callouts go to
// `popUps`.
class Tutor : public QObject {
    Q_OBJECT

public:
    Tutor(AppSettings &settings, PopUpManager &popUps, QObject *parent = nullptr);

    AppSettings &settings() const { return m_settings; }

    // Shows the hint pointing at `control`; the panel's close button closes it. Nothing is
    // shown (none) for a control that is gone or not on a window.
    Q_INVOKABLE Callout *show(const QString &caption, const QString &text, QQuickItem *control);
    // The same, for a control at `control` in stage coordinates.
    Callout *show(const QString &caption, const QString &text, const QRectF &control);

    // The callers' protocol in one step: a pending section is marked done, then its hint is
    // shown; a section already done shows nothing (none).
    Q_INVOKABLE Callout *showOnce(const QString &section, const QString &caption,
                                  const QString &text, QQuickItem *control);
    Callout *showOnce(const QString &section, const QString &caption, const QString &text,
                      const QRectF &control);

private:
    template <typename Anchor>
    Callout *open(const QString &caption, const QString &text, const Anchor &control);
    template <typename Anchor>
    Callout *once(const QString &section, const QString &caption, const QString &text,
                  const Anchor &control);

    AppSettings &m_settings;
    PopUpManager &m_popUps;
};
