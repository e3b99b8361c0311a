#pragma once

#include "platform/singleinstance.h"

#include <QMainWindow>
#include <functional>

class ListBox;
namespace controls {
class Canvas;
class EditField;
class PushButton;
class Rectangle;
class Slider;
class StaticText;
} // namespace controls

// The main control window: the palette through which the user edits the one
// document. It is the application's default window, created at start-up and
// kept until the program ends; the user cannot close it. Its controls are
// public, since the document, the language switch and the refill set them
// directly; the window owns them as Qt children of its client area.
class Start : public QMainWindow {
    Q_OBJECT
public:
    Start();

    // Run by the single-instance holder once the window is built.
    void opening();
    void Event_Open();
    // The title, captions, line labels and help line of one language.
    void applyTexts(bool english);

    // The window's operations, called by its buttons and the menu commands.
    void esegui_add();
    void esegui_dup();
    void esegui_del();
    void esegui_cat();
    // Validates every field whose typed value was not validated yet (the
    // user went to a menu or another window), as leaving it would: before a
    // command runs, when the window hides, before the catalogue saves.
    void validatePendingField();

    controls::Rectangle *Rectangle1 = nullptr;
    controls::StaticText *StaticText2 = nullptr;
    controls::StaticText *sthelp = nullptr;
    controls::Canvas *Canvasl[2] = {};
    controls::Rectangle *Rectsel[2] = {};
    ListBox *ListBox1 = nullptr;
    controls::StaticText *StaticText1 = nullptr;
    controls::Canvas *iCanvas[6] = {};
    controls::StaticText *st_h[6] = {};
    controls::EditField *ef_h[6] = {};
    controls::Rectangle *color_t[6] = {};
    controls::Canvas *patt[6] = {};
    controls::Slider *Sliderh[6] = {};
    controls::PushButton *but_add = nullptr;
    controls::PushButton *but_dup = nullptr;
    controls::PushButton *but_del = nullptr;
    controls::PushButton *but_cat = nullptr;

    // Index of the measure slider under the mouse, 0 when none.
    int tiro = 0;

    // Event handlers; a control set's handler gets the member's index.
    void Canvasl_MouseEnter(int index);
    void Canvasl_MouseExit(int index);
    bool Canvasl_MouseDown(int index, int x, int y);
    bool color_t_MouseDown(int index, int x, int y);
    bool patt_MouseDown(int index, int x, int y);
    void ListBox1_Change();
    void Sliderh_MouseEnter(int index);
    void Sliderh_MouseExit(int index);
    void Sliderh_ValueChanged(int index);
    void ef_h_LostFocus(int index);
    void but_add_Action();
    void but_dup_Action();
    void but_del_Action();
    void but_cat_Action();

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // In startdesign.cpp: the 49 controls in their design order, each bound
    // to its handlers as it is made.
    void createControls(QWidget *client);

    // The 30 editing controls of lines 0 to 5, hidden members included.
    void setEditingEnabled(bool enabled);
    void setRowHelp(bool rowSelected);
    // Whether the current row (and so row 0) is a row of the table.
    static bool hasCurrentRow();
    // A typed value within the slider's range goes through the slider.
    void handToSlider(int line, int value, bool rowDiffers);

    // One user step redraws once: see startmeasures.cpp.
    void inOneStep(const std::function<void()> &work);
    void redraw();

    bool m_quitting = false;
    // True while a typed value goes through the sliders: the field's own
    // snapshot already holds the document from before the whole edit.
    bool m_handingOver = false;
    int m_stepDepth = 0;
    bool m_redrawDue = false;
};

// The single instance, created on first use.
Start &start();
// The holder itself, for shutdown and tests.
platform::SingleInstance<Start> &startInstance();
