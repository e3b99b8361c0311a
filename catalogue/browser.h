#pragma once

#include "platform/singleinstance.h"

#include <QMainWindow>
#include <QString>

class QFont;

namespace platform {
class FolderItem;
}
namespace controls {
class ImageWell;
class Line;
class PushButton;
class Rectangle;
class StaticText;
} // namespace controls

// The catalogue window: the palette shown in catalogue mode in place of the
// main control window, with eight thumbnail wells, paging, and the buttons
// that open, add and delete entries and choose the folder. It owns no
// catalogue data (that is modbrowser's); it is created hidden, and created
// afresh, running its opening again, after it closed itself.
class Browser : public QMainWindow {
    Q_OBJECT
public:
    Browser();

    // Run by the single-instance holder once the window is built.
    void opening();
    void Event_Open();
    // The title and five captions of one language, always all together.
    void applyTexts(bool english);

    // Resolves the catalogue folder from modbrowser::cartpa, falling back to
    // "Browser" in the application's folder (created when missing), and
    // stores its absolute path back into cartpa.
    void resolveFolder();
    // The status line from the current folder.
    void showFolderStatus();

    controls::Rectangle *Rectangle1 = nullptr;
    controls::StaticText *StaticText2 = nullptr;
    controls::StaticText *sthelp = nullptr;
    controls::PushButton *but_con = nullptr;
    controls::PushButton *but_bro[2] = {};
    controls::PushButton *but_app = nullptr;
    controls::Line *Line1 = nullptr;
    // Wells 1 to 8; index 0 is not used.
    controls::ImageWell *iwell[9] = {};
    controls::PushButton *but_sav = nullptr;
    controls::PushButton *but_fol = nullptr;
    controls::StaticText *testo_folder = nullptr;
    controls::PushButton *but_rem = nullptr;

    // Leaves catalogue mode and gives the user's texture back.
    void esegui_con();

    // Event handlers; a control set's handler gets the member's index.
    void but_con_Action();
    void but_bro_Action(int index);
    void but_app_Action();
    bool iwell_MouseDown(int index, int x, int y);
    void but_sav_Action();
    void but_fol_Action();
    void but_rem_Action();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls(QWidget *client);
};

// The status line: the folder's path, "  ***  ", the number of texture
// documents and " texture(s)"; the same in both languages.
QString catalogueStatusLine(const QString &path, int textures);
// The lines the status line has room for.
constexpr int kStatusLines = 2;
// The status line as shown in that many lines of that width: a path too long
// for them is shortened in the middle, so the count always shows.
QString fittedStatusLine(const QString &path, int textures, const QFont &font, int width, int lines);
// The catalogue entries of the folder.
int textureCount(const platform::FolderItem &folder);

// The single instance, created on first use.
Browser &browser();
// The holder itself, for shutdown and tests.
platform::SingleInstance<Browser> &browserInstance();
