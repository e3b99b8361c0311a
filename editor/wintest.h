#pragma once

#include "platform/picture.h"
#include "platform/singleinstance.h"

#include <QList>
#include <QMainWindow>

namespace controls {
class Canvas;
}

// The tiling test: a frameless modal window over the whole main screen,
// covered with copies of the rendered texture laid from the top-left corner,
// so the user sees how it repeats. It owns the one tiling picture, made when
// it opens; the rendered picture is only read. A click anywhere or Escape
// closes it, and the next Test command builds it afresh from the texture as
// it then is.
class Wintest : public QMainWindow {
    Q_OBJECT
public:
    Wintest();
    // Run by the single-instance holder once the window is built.
    void opening();
    void Event_Open();
    bool Event_MouseDown(int x, int y);

    Picture backdrop() const;

    // Where the copies start along one side: from 0 in steps of the picture's
    // extent while not past the window's extent, both ends included, so an
    // exact multiple gets a last copy wholly outside. None when the picture
    // has no extent.
    static QList<int> tilePositions(int pictureExtent, int windowExtent);
    // Draws copies of the picture at every pair of those positions into the
    // target, each at its own size; copies reaching over an edge are cut.
    static void tile(QImage &target, const QImage &picture);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    controls::Canvas *m_area = nullptr;
};

// The single instance, created on first use.
Wintest &wintest();
platform::SingleInstance<Wintest> &wintestInstance();
