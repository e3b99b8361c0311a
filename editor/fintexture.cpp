#include "editor/fintexture.h"

#include "editor/controls.h"
#include "platform/window.h"
#include "shell/menubar.h"

#include <QCloseEvent>


Fintexture::Fintexture()
{
    MenuBar1::get().attachTo(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The client area shows the backdrop at its own size from the top-left;
    // where the window's minimum makes it larger than the picture, the rest
    // is the window's background.
    m_area = new controls::Canvas(this);
    m_area->setOpaqueBackdrop(true);
    setCentralWidget(m_area);
    platform::applyDesign(this, {.frame = platform::FrameKind::Document,
                                 .title = QStringLiteral("Texture"),
                                 .size = m_clientSize});
}

void Fintexture::closeEvent(QCloseEvent *event)
{
    // No close button, and the window manager's close (Alt+F4) is refused too:
    // only the program closes this window.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void Fintexture::opening()
{
    show();
}

void Fintexture::showView()
{
    show();
}

void Fintexture::hideView()
{
    hide();
}

void Fintexture::setViewTitle(const QString &title)
{
    setWindowTitle(title);
}

void Fintexture::setViewWidth(int width)
{
    m_clientSize.setWidth(width);
    platform::setClientSize(this, m_clientSize.width(), m_clientSize.height());
}

void Fintexture::setViewHeight(int height)
{
    m_clientSize.setHeight(height);
    platform::setClientSize(this, m_clientSize.width(), m_clientSize.height());
}

Picture Fintexture::backdrop() const
{
    return m_area->backdrop();
}

void Fintexture::setViewBackdrop(const Picture &picture)
{
    m_area->setBackdrop(picture);
}

platform::SingleInstance<Fintexture> &fintextureInstance()
{
    static platform::SingleInstance<Fintexture> instance;
    return instance;
}

Fintexture &fintexture()
{
    return fintextureInstance().get();
}
