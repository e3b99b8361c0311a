#pragma once

#include "platform/picture.h"

#include <functional>

// The 35 pictures carried by the program, each fetched from the application's
// picture resources by its number on first successful use and held from then
// on, so every caller shares one object. None when it cannot be had.
Picture bita();     // 168 Italian flag
Picture busa();     // 169 English flag
Picture ico1();     // 170 border line icon
Picture ico2();     // 171 height
Picture ico3();     // 172 width 123
Picture ico4();     // 173 width _2_
Picture ico5();     // 174 width __3
Picture ico6();     // 175 offset
Picture icona();    // 176 about box
Picture notfound(); // 178 missing-file placeholder
Picture cls1();     // 179 texture 12
Picture cls2();
Picture cls3();
Picture cls4();
Picture cls5();     // 183 texture 16
Picture marble1();  // 184 texture 4
Picture marble2();
Picture marble3();
Picture marble4();
Picture marble5();
Picture marble6();  // 189 texture 9, also the texture boxes' picture
Picture marble7();
Picture marble8();  // 191 texture 11
Picture patch();    // 192 texture 21
Picture pyramid();  // 193 texture 22
Picture rock1();    // 194 texture 17
Picture rock2();
Picture rock3();
Picture rock4();    // 197 texture 20
Picture wood1();    // 198 texture 1
Picture wood2();
Picture wood3();    // 200 texture 3
Picture forma3();   // 201 rectangle shape button
Picture forma2();   // 202 oval
Picture forma1();   // 203 rounded rectangle

namespace BuiltinPictures {

// The accessor of built-in texture n (1..22); none outside that range.
Picture textureNumber(int n);

// Where the pictures come from. The default reads the compiled-in resources;
// a test can substitute a source (one that returns none for a number, or
// throws NilObjectException when the resources cannot be reached). Passing an
// empty function restores the default. Caches are not cleared.
using Source = std::function<Picture(int resourceNumber)>;
void setSource(Source source);
// Empties every cache (tests only: the program never empties one).
void clearCaches();

} // namespace BuiltinPictures
