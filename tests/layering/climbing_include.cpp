// Compiled as core's code by the layering check; must not build. The quoted
// path is found beside this file, before any shadow is searched.
#include "../../shell/languageswitch.h"
