#pragma once

#include "platform/ownfiles.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace platform {
class FolderItem;
}

// The preferences file, the program's only configuration: four lines of
// UTF-8 text, each ended by a line feed. Line 1 the language number (1
// English, anything else Italian), lines 2 and 3 reserved and written empty,
// line 4 the catalogue folder path exactly as the catalogue keeps it. A path
// that holds a line end would split its line: it is written instead as a NUL,
// which no path holds, followed by the path with each '%', CR, LF and NUL as
// '%' and two hex digits.
namespace Preferences {

struct Values {
    int lingua = 1;
    QString cartpa = QStringLiteral("Browser");
};

// The name of the file in the application's folder.
inline const QString kFileName = QString::fromLatin1(platform::ownfiles::kPreferences);

// Reads the four lines; a line past the end of the text reads as empty, so an
// empty text gives language 0 and an empty path.
Values parse(const QByteArray &text);
Values parse(QIODevice *device);
QByteArray format(const Values &values);

// A file that is missing or cannot be read, a link, or a file of another
// account gives the defaults.
Values load(const platform::FolderItem &file);
// Replaces the file as a whole; false, with the old file untouched, when it
// cannot be written.
bool save(const platform::FolderItem &file, const Values &values);

} // namespace Preferences
