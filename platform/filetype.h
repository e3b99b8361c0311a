#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// A file type as the program declares it: a name that dialogs and the folder
// scan refer to, an extension (empty for none) and two legacy four-character
// codes kept for completeness.
struct FileType {
    QString Name;
    QString Extensions;
    QString MacType;
    QString MacCreator;
};

void registerFileType(const FileType &type);
// The registered type of that name, or nullptr.
const FileType *registeredFileType(const QString &name);
// A dialog filter for a registered type ("All files (*)" for one without an
// extension, and for an unknown name).
QString dialogFilter(const QString &typeName);

} // namespace platform
