#include "catalogue/modbrowser.h"

namespace modbrowser {

platform::FolderItem cartella;
QString cartpa;
int qbrow = 0;
std::vector<int> qitem(1, 0);
std::vector<Picture> miniatura(1);
int qpoint = 0;
int qelimina = 0;
Picture disegnino;
int qundo = 0;

void initialise()
{
    cartella = platform::FolderItem();
    cartpa.clear();
    qbrow = 0;
    qitem.assign(1, 0);
    miniatura.assign(1, Picture());
    qpoint = 0;
    qelimina = 0;
    disegnino.reset();
    qundo = 0;
}

} // namespace modbrowser
