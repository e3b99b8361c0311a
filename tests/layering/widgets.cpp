// Compiled as core's code by the layering check; must not build.
#include <QWidget>
