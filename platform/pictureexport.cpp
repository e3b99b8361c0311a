/*
 * Lists the export formats this Qt build can write, picks one from a path's extension, and encodes
 * a picture into bytes in memory through QImageWriter.
 */
#include "platform/pictureexport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

namespace platform {

QList<PictureFormat> exportFormats()
{
    const QList<PictureFormat> offered = {
        {QStringLiteral("PNG (*.png)"), {QStringLiteral("png")}, "png"},
        {QStringLiteral("JPEG (*.jpg *.jpeg)"), {QStringLiteral("jpg"), QStringLiteral("jpeg")}, "jpeg"},
        {QStringLiteral("BMP (*.bmp)"), {QStringLiteral("bmp")}, "bmp"},
        {QStringLiteral("TIFF (*.tif *.tiff)"), {QStringLiteral("tif"), QStringLiteral("tiff")}, "tiff"},
    };
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    QList<PictureFormat> formats;
    // Filtering against the writer's list drops any format whose plugin is absent and keeps the
    // order PNG, JPEG, BMP, TIFF.
    for (const PictureFormat &format : offered) {
        if (writable.contains(format.format))
            formats << format;
    }
    return formats;
}

QByteArray exportFormatFor(const QString &path, const QByteArray &chosen)
{
    // The suffix is lowered first, so "shot.JPG" picks "jpeg". An unknown or absent suffix falls
    // back to chosen.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const PictureFormat &format : exportFormats()) {
        if (format.extensions.contains(suffix))
            return format.format;
    }
    return chosen;
}

QByteArray encodePicture(const QImage &picture, const QByteArray &format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A failed write returns an empty array, even if some bytes already reached the buffer.
    if (!writer.write(picture))
        return {};
    return bytes;
}

} // namespace platform
