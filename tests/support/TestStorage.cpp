#include "support/TestStorage.h"

#include "platform/FileStorage.h"

TestStorage::TestStorage() {
    FileStorage::setApplicationStorageDirectory(m_dir.path());
}
