#pragma once

#include "platform/filetype.h"

// The three file types the program declares at start-up.
namespace FileTypes {

extern platform::FileType pText;
extern platform::FileType pZellaroTexture;
extern platform::FileType pSpecialAny;

void _Initialize();

} // namespace FileTypes
