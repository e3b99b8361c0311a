// The row list of the main control window and the three row operations. The
// list's lines, the row table, the slot pictures and the slot references
// always move together: line i is row i.

#include "editor/start.h"

#include "core/globali.h"
#include "core/renderer.h"
#include "core/undo.h"
#include "editor/controls.h"
#include "editor/listbox.h"
#include "editor/refill.h"
#include "shell/menubar.h"

using controls::need;

namespace {

// Row `to` takes row `from` whole: fields, pictures (shared, not copied) and
// the references that name them.
void copyRow(size_t from, size_t to)
{
    Globali::dati.at(to) = Globali::dati.at(from);
    Globali::mappa.at(to) = Globali::mappa.at(from);
    Globali::fmappa.at(to) = Globali::fmappa.at(from);
}

void sizeTables(int rows)
{
    const size_t n = size_t(qMax(0, rows));
    Globali::dati.resize(n);
    Globali::mappa.resize(n);
    Globali::fmappa.resize(n);
}

// Makes room at row n: rows n to qdati - 1 move down by one. The tables must
// already hold qdati + 1 rows.
void openRowAt(int n)
{
    for (int j = Globali::qdati; j > n; --j)
        copyRow(size_t(j - 1), size_t(j));
}

} // namespace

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
    const bool english = Globali::lingua == 1;
    QString text;
    if (rowSelected) {
        text = english ? QStringLiteral("Use controls below for editing\rmeasures, colors or textures")
                       : QStringLiteral("Usa i controlli in basso per cambiare\rmisure, colori e textures");
    } else {
        text = english ? QStringLiteral("Select a row from list for activating\rsliders and editing measures")
                       : QStringLiteral("Seleziona una fila dalla lista per\rattivare gli slider e editare le misure");
    }
    need(sthelp, "start.sthelp").setText(text);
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
        Globali::aggiornacontrolli();
    }
    requestMenuEnabling();
}

// The new line goes after the selected one, or to the top with none selected;
// the selection stays where it was.
void Start::esegui_add()
{
    ListBox &list = need(ListBox1, "start.ListBox1");
    Globali::undoreg();
    const int n = list.selectedIndex() + 1;
    list.insertLine(n, Globali::rowLine(200));
    Globali::qdati = list.count() - 1;
    sizeTables(Globali::qdati + 1);
    openRowAt(n);
    Globali::dati.at(size_t(n)) = Globali::newRowFields();
    Globali::mappa.at(size_t(n)) = Globali::RowPictures{};
    Globali::fmappa.at(size_t(n)) = Globali::RowRefs{};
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
    const int n = s + 1;
    list.insertLine(n, list.lineText(s));
    Globali::qdati = list.count() - 1;
    sizeTables(Globali::qdati + 1);
    openRowAt(n);
    copyRow(size_t(s), size_t(n));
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
    list.removeLine(i);
    need(but_del, "start.but_del").setEnabled(false);
    for (int j = i; j < Globali::qdati; ++j)
        copyRow(size_t(j + 1), size_t(j));
    Globali::qdati -= 1;
    sizeTables(Globali::qdati + 1);
    Globali::visualizza(true);
}
