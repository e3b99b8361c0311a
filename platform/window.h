#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace platform {

// How the program's window kinds map onto Qt:
// - Floating: a tool window (palette) that stays above the document windows.
// - Document: a plain top-level window.
// - MovableModal: application-modal, shown with a plain show(), never waited on.
// - ModalFullScreen: application-modal, frameless, covering the screen.
enum class FrameKind { Document, MovableModal, Floating, ModalFullScreen };

struct WindowDesign {
    FrameKind frame = FrameKind::Document;
    QString title;
    QSize size{1, 1};          // client area
    QSize minimum{64, 64};
    QSize maximum{32000, 32000};
    bool closeButton = false;
    bool minimiseButton = true;
    bool maximiseButton = false;
    bool resizable = false;
};

// Applies a window's design: flags for its frame and buttons, title, client
// size and its limits. A window that is not resizable keeps the client size
// the program gives it, held within the design's limits; the user cannot
// drag it. A floating window (palette) shows its controls' help tags whether
// or not it is the active window.
void applyDesign(QWidget *window, const WindowDesign &design);

// Moves a window so that its client area's top-left corner is at (left, top)
// of the screen, which is how the program's coordinates are meant.
void setClientPosition(QWidget *window, int left, int top);

// Sets the client size of a window that is not resizable by the user,
// held within the minimum and maximum of its design.
void setClientSize(QWidget *window, int width, int height);

// Paints a window that has just been shown before returning, so that a long
// job that follows does not leave it mapped but blank. Input stays queued
// meanwhile.
void paintNow(QWidget *window);

// The busy cursor over every window for as long as it lives; the windows
// take no input meanwhile anyway.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_set = false;
};

} // namespace platform
