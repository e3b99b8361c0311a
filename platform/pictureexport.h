#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QImage;

namespace platform {

// A picture format the export offers: its filter's label, the extensions
// that name it (the first is the one added to a bare name) and Qt's name for
// the format.
struct PictureFormat {
    QString label;
    QStringList extensions;
    QByteArray format;
};

// PNG, JPEG, BMP and TIFF, PNG first; a format this Qt cannot write is left
// out.
QList<PictureFormat> exportFormats();

// The format a picture is written in: the one its path's extension names
// (the user's typed extension wins), else the chosen one.
QByteArray exportFormatFor(const QString &path, const QByteArray &chosen);

// The picture encoded in that format; empty when it cannot be.
QByteArray encodePicture(const QImage &picture, const QByteArray &format);

} // namespace platform
