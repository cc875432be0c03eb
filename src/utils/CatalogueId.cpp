#include "utils/CatalogueId.h"

namespace CatalogueId {

bool isValid(QStringView id) {
    if (id.isEmpty() || id.size() > MaxLength)
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                           (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!plain)
            return false;
    }
    return true;
}

} // namespace CatalogueId
