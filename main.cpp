/*
 * The program starts here, passing its arguments to the application and returning its exit status.
 */
#include "shell/app.h"

int main(int argc, char *argv[])
{
    return App::_Main(argc, argv);
}
