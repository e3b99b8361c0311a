#include "shell/languageswitch.h"

#include "catalogue/browser.h"
#include "editor/start.h"
#include "platform/qtlanguage.h"
#include "shell/menubar.h"

namespace Globali {

namespace {

void applyLanguage(bool english)
{
    // Without Qt's Italian the program's own texts still switch.
    platform::setQtLanguage(english);
    MenuBar1::get().applyTexts(english);
    start().applyTexts(english);
    browser().applyTexts(english);
}

} // namespace

void local_usa()
{
    applyLanguage(true);
}

void local_ita()
{
    applyLanguage(false);
}

} // namespace Globali
