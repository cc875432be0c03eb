#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

// A credential made for the test, shaped like the real ones: Base64 of "user:password".
inline QString secretLookingCredential() {
    QByteArray password(24, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(password.data()),
                                          password.size() / 4);
    const QByteArray credential = "pelorin-dev:" + password.toBase64();
    return QString::fromLatin1(credential.toBase64());
}

// True when any eight characters in a row of the secret appear in the text.
inline bool leaksPartOf(const QString &text, const QString &secret) {
    for (qsizetype i = 0; i + 8 <= secret.size(); ++i) {
        if (text.contains(secret.mid(i, 8)))
            return true;
    }
    return false;
}
