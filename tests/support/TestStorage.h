#pragma once

#include <QTemporaryDir>

// A fresh application storage folder for one test program or fixture.
class TestStorage {
public:
    TestStorage();
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};
