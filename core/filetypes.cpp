/*
 * Declares the program's three file types: _Initialize fills each global and registers it, so the
 * globals hold only default values until it has run.
 */
#include "core/filetypes.h"

namespace FileTypes {

platform::FileType pText;
platform::FileType pZellaroTexture;
platform::FileType pSpecialAny;

namespace {
void declare(platform::FileType &global, const char *name, const char *extensions, const char *macType,
             const char *macCreator)
{
    // Resets the global first, so any field not set below keeps its default.
    global = platform::FileType{};
    global.Name = QString::fromLatin1(name);
    global.Extensions = QString::fromLatin1(extensions);
    global.MacType = QString::fromLatin1(macType);
    global.MacCreator = QString::fromLatin1(macCreator);
    platform::registerFileType(global);
}
} // namespace

void _Initialize()
{
    declare(pText, "text", "", "TEXT", "R*ch");
    declare(pZellaroTexture, "zellaro/texture", ".kq4", "kq9c", "kq9d");
    declare(pSpecialAny, "special/any", "", "????", "????");
}

} // namespace FileTypes
