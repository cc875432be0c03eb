#pragma once

#include "platform/Analytics.h"

#include <QList>
#include <QPair>

#include <algorithm>

// The analytics client's events, in order.
class RecordingAnalytics : public Analytics {
public:
    void setUserId(const QString &) override {}
    void setUserProperty(const QString &, const QString &) override {}
    void logEvent(const QString &name, const QVariantMap &parameters) override {
        events.append({name, parameters});
    }
    QList<QPair<QString, QVariantMap>> events;
    qsizetype count(const QString &name) const {
        return std::count_if(events.begin(), events.end(),
                             [&](const auto &event) { return event.first == name; });
    }
};
