#pragma once

#include <QImage>
#include <QList>
#include <QString>

class AtlasPacker;

// The pictures of the "asset", "like" and "instagram" atlases.
namespace UiTextures {

// Every texture of the "asset" atlas, drawn for the given scale factor.
void addAssetTextures(AtlasPacker &atlas, int scale, const QString &persianFamily);
// Frames of the looping header icons, named so that they sort in playing order.
void addLikeFrames(AtlasPacker &atlas, int scale);
void addInstagramFrames(AtlasPacker &atlas, int scale);

} // namespace UiTextures
