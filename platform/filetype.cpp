/*
 * Keeps the declared file types in one process-wide list, searched by name from the front, and
 * builds dialog filters from them; registering a name already present replaces that entry in
 * place, so each name appears once.
 */
#include "platform/filetype.h"

#include <vector>

namespace platform {

namespace {
std::vector<FileType> &registry()
{
    static std::vector<FileType> types;
    return types;
}
} // namespace

void registerFileType(const FileType &type)
{
    for (FileType &known : registry()) {
        if (known.Name == type.Name) {
            known = type;
            return;
        }
    }
    registry().push_back(type);
}

const FileType *registeredFileType(const QString &name)
{
    // The returned pointer points into the vector; a later registration of a new name can
    // reallocate it.
    for (const FileType &known : registry())
        if (known.Name == name)
            return &known;
    return nullptr;
}

QString dialogFilter(const QString &typeName)
{
    const FileType *type = registeredFileType(typeName);
    if (!type || type->Extensions.isEmpty())
        return QStringLiteral("All files (*)");
    return QStringLiteral("%1 (*%2)").arg(type->Name, type->Extensions);
}

} // namespace platform
