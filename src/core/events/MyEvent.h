#pragma once

#include <QString>
#include <QVariant>

// The services' event: a type name plus an optional message and payload.
class MyEvent {
public:
    static constexpr char NO_INTERNET[] = "NO_INTERNET";
    static constexpr char LOGIN_SUCCESS[] = "LOGIN_SUCCESS";
    static constexpr char LOGIN_FAILURE[] = "LOGIN_FAILURE";
    static constexpr char FORCE_UPDATE[] = "FORCE_UPDATE";
    static constexpr char CHART_SUCCESS[] = "CHART_SUCCESS";
    static constexpr char ITEMINFO_SUCCESS[] = "ITEMINFO_SUCCESS";

    explicit MyEvent(QString type, QString msg = {}, QVariant data = {}, bool bubbles = false,
                     bool cancelable = false)
        : m_type(std::move(type))
        , m_msg(std::move(msg))
        , m_data(std::move(data))
        , m_bubbles(bubbles)
        , m_cancelable(cancelable) {}
    explicit MyEvent(const char *type, QString msg = {}, QVariant data = {})
        : MyEvent(QString::fromLatin1(type), std::move(msg), std::move(data)) {}

    const QString &type() const { return m_type; }
    const QString &msg() const { return m_msg; }
    const QVariant &data() const { return m_data; }
    bool bubbles() const { return m_bubbles; }
    bool cancelable() const { return m_cancelable; }

private:
    QString m_type;
    QString m_msg;
    QVariant m_data;
    bool m_bubbles;
    bool m_cancelable;
};
