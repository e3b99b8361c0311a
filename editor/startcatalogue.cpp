#include "editor/start.h"

#include "catalogue/browser.h"
#include "catalogue/modbrowser.h"
#include "core/documentfile.h"
#include "core/globali.h"
#include "core/language.h"
#include "editor/controls.h"
#include "editor/listbox.h"
#include "platform/services.h"
#include "platform/window.h"
#include "shell/app.h"

// Entering the catalogue. The rescan loads every entry into the one document,
// so the user's texture is kept in the temporary snapshot until an exit or
// the name dialog reads it back.
void Start::esegui_cat()
{
    // Once inside, the snapshot must never be replaced by a catalogue entry.
    if (!Globali::controllo)
        return;
    // A value still being typed belongs to the texture about to be saved.
    validatePendingField();
    ListBox &rows = controls::need(ListBox1, "start.ListBox1");
    // The snapshot is written before anything changes: the rescan is about to
    // replace the document, and without the snapshot the user's texture would
    // be lost. The writer replaces the file atomically, so no earlier file is
    // removed first; when it cannot be written, the catalogue is not entered.
    const bool hasRows = rows.count() > 0;
    if (hasRows && !Globali::salva_presentazione(modbrowser::tempSnapshot())) {
        platform::services().beep();
        modbrowser::report(Language::Text::NotEntered);
        return;
    }
    modbrowser::qundo = rows.count();
    hide();
    Browser &window = browser();
    window.show();
    Globali::controllo = false;
    controls::need(window.but_sav, "browser.but_sav").setEnabled(hasRows);

    requestMenuEnabling();
    controls::need(window.sthelp, "browser.sthelp")
        .setText(Language::text(Language::Text::BrowserEnteredHelp));
    // The rescan may take a while: the window is on screen, painted, first.
    platform::paintNow(&window);
    modbrowser::refrethumb();
}
