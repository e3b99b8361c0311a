#pragma once

#include "platform/singleinstance.h"

#include <QMainWindow>

namespace controls {
class EditField;
class PushButton;
class StaticText;
} // namespace controls

// The store-under-a-name dialog: a small modal window that adds the user's
// texture (read back from the temporary snapshot) to the catalogue folder as
// the typed name followed by ".kq4". It comes on screen when it is created and
// closes itself once a texture is stored or on Cancel, so each use creates it
// afresh with "Texture" selected in its field. A refused name keeps it open, with the
// typed text, for the user to change.
class Winstore : public QMainWindow {
    Q_OBJECT
public:
    Winstore();
    // Run by the single-instance holder once the window is built.
    void opening();
    void Event_Open();

    controls::EditField *ef_h = nullptr;
    controls::StaticText *st_h = nullptr;
    // 0 Cancel, 1 Add.
    controls::PushButton *but_nome[2] = {};

    void but_nome_Action(int index);

protected:
    // Return answers the default button (Add), Escape the cancel button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls(QWidget *client);
    // Adds the texture; false when the name was refused, so the dialog stays
    // open for another.
    bool store();
};

// The single instance, created on first use.
Winstore &winstore();
platform::SingleInstance<Winstore> &winstoreInstance();
