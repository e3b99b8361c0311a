// The measure sliders and fields of the main control window's six editing
// lines. A slider's change handling is where a measure is stored; a typed
// value within the slider's range is handed to the slider, one beyond it is
// stored by the field itself and leaves the slider where it was.

#include "editor/start.h"

#include "core/globali.h"
#include "core/renderer.h"
#include "core/typedmeasure.h"
#include "core/undo.h"
#include "editor/controls.h"
#include "editor/listbox.h"
#include "platform/numbers.h"
#include "shell/app.h"

#include <QScopedValueRollback>
#include <utility>

using controls::need;

bool Start::hasCurrentRow()
{
    return Globali::puntatore >= 0 && size_t(Globali::puntatore) < Globali::dati.size();
}

void Start::Sliderh_MouseEnter(int index)
{
    tiro = index;
}

void Start::Sliderh_MouseExit(int)
{
    tiro = 0;
}

// One user step redraws once. A step's change handling runs that of other
// sliders nested (the width-1 drag carries widths 2 and 3, a typed value goes
// to up to three sliders, the refill of a selected row sets all six); each of
// those only marks the texture for a redraw, and the outermost handler makes
// the one redraw when its work is done.
void Start::inOneStep(const std::function<void()> &work)
{
    if (m_stepDepth == 0)
        m_redrawDue = false;
    {
        const QScopedValueRollback<int> nested(m_stepDepth, m_stepDepth + 1);
        work();
    }
    if (m_stepDepth == 0 && std::exchange(m_redrawDue, false))
        Globali::visualizza(true);
}

void Start::redraw()
{
    if (m_stepDepth > 0)
        m_redrawDue = true;
    else
        Globali::visualizza(true);
}

void Start::Sliderh_ValueChanged(int index)
{
    // The handlers edit the current row; with none there is nothing to store.
    if (!hasCurrentRow())
        return;
    inOneStep([this, index] {
        const size_t k = size_t(index);
        const size_t current = size_t(Globali::puntatore);
        const int v = need(Sliderh[k], "start.Sliderh").value();
        // Only the user's own move of the slider under the mouse: never while
        // the refill (or an Undo through it) sets the sliders, nor while a
        // typed value goes through them.
        const bool usersMove = index == tiro && Globali::undosi && !m_handingOver;

        // Only the slider under the mouse records an undo: sliders moved along
        // by the program take none, so a width-1 drag takes one, not three. Nor
        // does a slider that a typed value moves: by then the field has written
        // part of the edit, and a second snapshot would leave that part out.
        if (usersMove)
            Globali::undoreg();
        need(ef_h[k], "start.ef_h").setText(platform::Str(v));
        if (k == 0) {
            Globali::dati.at(0)[0] = v;
        } else if (k == 1) {
            need(ListBox1, "start.ListBox1").setLineText(Globali::puntatore, Globali::rowLine(v));
        } else if (k == 2 && usersMove) {
            // Dragging the width of tile 1 drags the other two widths along.
            need(Sliderh[3], "start.Sliderh").setValue(v);
            need(Sliderh[4], "start.Sliderh").setValue(v);
        }
        Globali::dati.at(current)[k] = v;
        redraw();
    });
}

// A slider that already shows the value raises no change, yet the row may
// hold another measure (one typed beyond the range, which the slider never
// took): the slider's change handling is then run directly, so that what the
// field shows is what the row holds.
void Start::handToSlider(int line, int value, bool rowDiffers)
{
    controls::Slider &slider = need(Sliderh[line], "start.Sliderh");
    if (slider.value() != value)
        slider.setValue(value);
    else if (rowDiffers)
        Sliderh_ValueChanged(line);
}

// A field's text edited by the user and not yet validated is modified: the
// validation, like every refill, sets the text anew.
void Start::validatePendingField()
{
    for (int k = 0; k < 6; ++k) {
        if (ef_h[k] && ef_h[k]->isModified())
            ef_h_LostFocus(k);
    }
}

void Start::ef_h_LostFocus(int index)
{
    controls::EditField &field = need(ef_h[index], "start.ef_h");
    // A field also loses the focus when it is disabled because no line is
    // selected any more (the row deleted, the list emptied while typing): the
    // value then has no row to go to. A text the user has not edited since
    // the program set it holds nothing new: a snapshot would throw away the
    // one before the last real edit. Quitting stores nothing.
    if (!field.isEnabled() || !hasCurrentRow() || !field.isModified() || m_quitting)
        return;
    Globali::undoreg();

    inOneStep([this, index, &field] {
        const size_t current = size_t(Globali::puntatore);
        const measures::TypedMeasure typed = measures::typedMeasure(index, field.text());
        const int n = typed.value;
        field.setText(typed.text);
        auto rowHolds = [current, n](size_t k) { return Globali::dati.at(current)[k] == n; };
        const QScopedValueRollback<bool> handingOver(m_handingOver, true);

        switch (index) {
        case 0: {
            const bool differs = Globali::dati.at(0)[0] != n || !rowHolds(0);
            Globali::dati.at(0)[0] = n;
            if (typed.toSlider)
                handToSlider(0, n, differs);
            break;
        }
        case 1:
            need(ListBox1, "start.ListBox1")
                .setLineText(Globali::puntatore, typed.text + QStringLiteral(" pixels/mm."));
            if (typed.toSlider)
                handToSlider(1, n, !rowHolds(1));
            break;
        case 2:
            if (typed.toSlider) {
                for (size_t k = 2; k <= 4; ++k)
                    handToSlider(int(k), n, !rowHolds(k));
            }
            break;
        default:
            if (typed.toSlider)
                handToSlider(index, n, !rowHolds(size_t(index)));
            break;
        }

        if (!typed.toSlider) {
            Globali::dati.at(current)[size_t(index)] = n;
            if (index == 2) {
                Globali::dati.at(current)[3] = n;
                Globali::dati.at(current)[4] = n;
                need(ef_h[3], "start.ef_h").setText(typed.text);
                need(ef_h[4], "start.ef_h").setText(typed.text);
            }
            redraw();
        }
    });
    // The snapshot just taken makes Undo available.
    requestMenuEnabling();
}
