/*
 * Makes a white, premultiplied ARGB picture. A side outside 1 to kMaxPictureSide is refused before
 * anything is allocated, and an image QImage could not allocate gives none.
 */
#include "platform/picture.h"

namespace platform {

Picture newPicture(qint64 width, qint64 height)
{
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide)
        return {};
    auto image = std::make_shared<QImage>(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image->isNull())
        return {};
    image->fill(Qt::white);
    return image;
}

} // namespace platform
