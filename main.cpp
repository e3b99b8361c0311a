#include "core/filetypes.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FileTypes::_Initialize();
    return 0;
}
