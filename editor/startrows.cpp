// The row list of the main control window and its three row operations,
// which run the core's on the window's list.

#include "editor/start.h"

#include "core/globali.h"
#include "core/language.h"
#include "core/renderer.h"
#include "core/rows.h"
#include "core/undo.h"
#include "editor/controls.h"
#include "editor/listbox.h"
#include "editor/refill.h"
#include "shell/app.h"

using controls::need;

void Start::setEditingEnabled(bool enabled)
{
    for (size_t k = 0; k < 6; ++k) {
        need(st_h[k], "start.st_h").setEnabled(enabled);
        need(ef_h[k], "start.ef_h").setEnabled(enabled);
        need(Sliderh[k], "start.Sliderh").setEnabled(enabled);
        need(color_t[k], "start.color_t").setEnabled(enabled);
        need(patt[k], "start.patt").setEnabled(enabled);
    }
}

void Start::setRowHelp(bool rowSelected)
{
    need(sthelp, "start.sthelp")
        .setText(Language::text(rowSelected ? Language::Text::RowSelectedHelp : Language::Text::NoRowSelectedHelp));
}

void Start::ListBox1_Change()
{
    const int selected = need(ListBox1, "start.ListBox1").selectedIndex();
    const bool rowSelected = selected >= 0;
    need(but_del, "start.but_del").setEnabled(rowSelected);
    need(but_dup, "start.but_dup").setEnabled(rowSelected);
    setEditingEnabled(rowSelected);
    setRowHelp(rowSelected);
    if (rowSelected) {
        Globali::puntatore = selected;
        inOneStep(Globali::aggiornacontrolli);
    }
    requestMenuEnabling();
}

// The new line goes after the selected one, or to the top with none selected;
// the selection stays where it was.
void Start::esegui_add()
{
    ListBox &list = need(ListBox1, "start.ListBox1");
    Globali::undoreg();
    Globali::insertRowAfter(list, list.selectedIndex());
    setRowHelp(false);
    Globali::visualizza(true);
    requestMenuEnabling();
}

void Start::esegui_dup()
{
    ListBox &list = need(ListBox1, "start.ListBox1");
    const int s = list.selectedIndex();
    if (s < 0)
        return;
    Globali::undoreg();
    Globali::duplicateRow(list, s);
    Globali::visualizza(true);
}

// Removing the selected line clears the selection; the list reports that, and
// its change handling disables the editing controls and asks for the menus.
void Start::esegui_del()
{
    ListBox &list = need(ListBox1, "start.ListBox1");
    const int i = list.selectedIndex();
    if (i < 0)
        return;
    Globali::undoreg();
    Globali::deleteRow(list, i);
    need(but_del, "start.but_del").setEnabled(false);
    Globali::visualizza(true);
}
