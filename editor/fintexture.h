#pragma once

#include "core/rowlist.h"
#include "platform/picture.h"
#include "platform/singleinstance.h"

#include <QMainWindow>

namespace controls {
class Canvas;
}

// The texture display window: a plain document window whose client area is
// the rendered picture, shown 1:1 as its backdrop, and never less than the
// design's 64 by 64 (a smaller picture stands at the top left). It has no
// controls and no handlers of its own; the renderer drives it through
// TextureView (shows, hides, titles, sizes it and hands it each new picture,
// which it shares, not copies). It has no close button and the user cannot
// resize it; the program never closes it, so the one instance lasts the
// whole run.
class Fintexture : public QMainWindow, public TextureView {
    Q_OBJECT
public:
    Fintexture();

    // Opening code: visible from its creation.
    void opening();

    void showView() override;
    void hideView() override;
    void setViewTitle(const QString &title) override;
    void setViewWidth(int width) override;
    void setViewHeight(int height) override;
    void setViewBackdrop(const Picture &picture) override;

    Picture backdrop() const;
    // The client size last given (the picture's); the client area below the
    // menu bar is that, held at the window's minimum.
    QSize clientSize() const { return m_clientSize; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    controls::Canvas *m_area = nullptr;
    QSize m_clientSize{1, 1};
};

// The single instance, created on first use.
Fintexture &fintexture();
platform::SingleInstance<Fintexture> &fintextureInstance();
