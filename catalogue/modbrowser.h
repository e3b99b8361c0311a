#pragma once

#include "platform/folderitem.h"
#include "platform/picture.h"

#include <QString>
#include <vector>

// The catalogue's state: its folder, the entries found by the last rescan
// with their thumbnails (both tables indexed from 1), the paging position and
// the picture being drawn.
namespace modbrowser {

extern platform::FolderItem cartella;
extern QString cartpa;
extern int qbrow;
extern std::vector<int> qitem;
extern std::vector<Picture> miniatura;
extern int qpoint;
extern int qelimina;
extern Picture disegnino;
extern int qundo;

// Creates the tables with upper bound 0 and the rest at zero values.
void initialise();

// Renders the document in memory into a new thumbnail, disegnino; leaves
// none there when no thumbnail can be made.
void nonvisualizza();

// The tile painter's use on the thumbnail picture.
void mattoncino(int row, int slot, const Picture &picture, int x, int y, int width, int height);

} // namespace modbrowser
