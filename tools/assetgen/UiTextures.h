#pragma once

#include <QImage>
#include <QList>
#include <QString>

class AtlasBuilder;

// The pictures of the "asset", "like" and "instagram" atlases.
namespace UiTextures {

// Every texture of the "asset" atlas, drawn for the given scale factor.
void addAssetTextures(AtlasBuilder &atlas, int scale, const QString &persianFamily);
// Frames of the looping header icons, named so that they sort in playing order.
void addLikeFrames(AtlasBuilder &atlas, int scale);
void addInstagramFrames(AtlasBuilder &atlas, int scale);

} // namespace UiTextures
