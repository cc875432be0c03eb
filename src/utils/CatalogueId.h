#pragma once

#include <QStringView>

// The form of every id the catalogue hands out (items, charts, and the pictures named after
// items): 1 to MaxLength ASCII letters, digits, "_" and "-". Ids become file names ("cache/"
// + id, "items/" + id) and address segments, so only such a plain name may ever be one; the
// development service holds its catalogue to the same rule.
namespace CatalogueId {

inline constexpr qsizetype MaxLength = 64;

bool isValid(QStringView id);

} // namespace CatalogueId
