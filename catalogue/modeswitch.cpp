#include "catalogue/modeswitch.h"

#include "catalogue/browser.h"
#include "catalogue/modbrowser.h"
#include "core/documentfile.h"
#include "core/globali.h"
#include "core/language.h"
#include "core/renderer.h"
#include "editor/controls.h"
#include "editor/listbox.h"
#include "editor/start.h"
#include "platform/services.h"
#include "platform/window.h"
#include "shell/app.h"

namespace modeswitch {

namespace {

// One palette in place of the other, and the menus to match.
void showMode(bool control)
{
    if (control) {
        browser().hide();
        start().show();
    } else {
        start().hide();
        browser().show();
    }
    Globali::controllo = control;
    requestMenuEnabling();
}

} // namespace

void enterCatalogue()
{
    // Once inside, the snapshot must never be replaced by a catalogue entry.
    if (!Globali::controllo)
        return;
    Start &control = start();
    // A value still being typed belongs to the texture about to be saved.
    control.validatePendingField();
    ListBox &rows = controls::need(control.ListBox1, "start.ListBox1");
    // The snapshot is written before anything changes: the rescan is about to
    // replace the document, and without the snapshot the user's texture would
    // be lost. The writer replaces the file atomically, so no earlier file is
    // removed first; when it cannot be written, the catalogue is not entered.
    const bool hasRows = rows.count() > 0;
    if (hasRows && !Globali::saveSnapshot(modbrowser::tempSnapshot())) {
        platform::services().beep();
        modbrowser::report(Language::Text::NotEntered);
        return;
    }
    modbrowser::qundo = rows.count();
    showMode(false);
    Browser &window = browser();
    controls::need(window.but_sav, "browser.but_sav").setEnabled(hasRows);
    controls::need(window.sthelp, "browser.sthelp").setText(Language::text(Language::Text::BrowserEnteredHelp));
    // The rescan may take a while: the window is on screen, painted, first.
    platform::paintNow(&window);
    modbrowser::refrethumb();
}

void leaveCatalogue(Exit exit)
{
    showMode(true);
    if (exit == Exit::GiveTextureBack) {
        if (modbrowser::qundo >= 1 && modbrowser::readTempSnapshot()) {
            Globali::nameDocumentAfter(modbrowser::tempSnapshot());
            Globali::visualizza(true);
            modbrowser::qundo = 0;
        } else {
            // The user must know the texture is gone, not find an empty one.
            if (modbrowser::qundo >= 1) {
                modbrowser::report(Language::Text::SnapshotUnreadable);
                modbrowser::qundo = 0;
            }
            Globali::nuovonuovo();
        }
    }
    // The document of "Edit this texture" is the entry last clicked; the
    // snapshot is left alone.
    browser().close();
}

} // namespace modeswitch
