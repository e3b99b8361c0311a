#include "platform/picture.h"

namespace platform {

Picture newPicture(qint64 width, qint64 height)
{
    // QImage refuses sizes past its allocation limit and returns a null image;
    // keep that limit so a damaged document cannot exhaust memory.
    if (width < 1 || height < 1 || width > 32767 || height > 32767)
        return {};
    auto image = std::make_shared<QImage>(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image->isNull())
        return {};
    image->fill(Qt::white);
    return image;
}

} // namespace platform
