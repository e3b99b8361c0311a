#include "platform/window.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {
// A window that is not resizable has a fixed Qt size, so its design limits
// are kept beside it.
const char *const kMinimumProperty = "zellaroMinimumSize";
const char *const kMaximumProperty = "zellaroMaximumSize";

// The part of a main window above its client area (the menu bar).
int menuBarHeight(QWidget *window)
{
    auto *main = qobject_cast<QMainWindow *>(window);
    if (!main || !main->menuWidget() || main->menuWidget()->isHidden())
        return 0;
    return main->menuWidget()->sizeHint().height();
}
} // namespace

void applyDesign(QWidget *window, const WindowDesign &design)
{
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    switch (design.frame) {
    case FrameKind::Floating:
        flags |= Qt::Tool;
        // A palette is seldom the active window: at start the texture window
        // is, and its help tags must show all the same.
        window->setAttribute(Qt::WA_AlwaysShowToolTips);
        break;
    case FrameKind::Document:
        flags |= Qt::Window;
        break;
    case FrameKind::MovableModal:
        flags |= Qt::Dialog;
        window->setWindowModality(Qt::ApplicationModal);
        break;
    case FrameKind::ModalFullScreen:
        flags = Qt::Window | Qt::FramelessWindowHint;
        window->setWindowModality(Qt::ApplicationModal);
        break;
    }
    if (design.closeButton)
        flags |= Qt::WindowCloseButtonHint;
    if (design.minimiseButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (design.maximiseButton)
        flags |= Qt::WindowMaximizeButtonHint;
    window->setWindowFlags(flags);
    window->setWindowTitle(design.title);
    window->setProperty(kMinimumProperty, design.minimum);
    window->setProperty(kMaximumProperty, design.maximum);
    if (design.resizable) {
        window->setMinimumSize(design.minimum);
        window->setMaximumSize(design.maximum);
        window->resize(design.size);
    } else {
        setClientSize(window, design.size.width(), design.size.height());
    }
}

void setClientPosition(QWidget *window, int left, int top)
{
    QRect geometry = window->geometry();
    geometry.moveTopLeft(QPoint(left, top));
    window->setGeometry(geometry);
}

void setClientSize(QWidget *window, int width, int height)
{
    const QSize minimum = window->property(kMinimumProperty).toSize().expandedTo(QSize(1, 1));
    QSize maximum = window->property(kMaximumProperty).toSize();
    if (!maximum.isValid())
        maximum = QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize client = QSize(width, height).boundedTo(maximum).expandedTo(minimum);
    const QSize size(client.width(), client.height() + menuBarHeight(window));
    window->setMinimumSize(QSize(0, 0));
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(size);
    window->setFixedSize(size);
}

void paintNow(QWidget *window)
{
    // The window manager maps the window in its own time; wait a little for
    // that, then let the paint it asks for run.
    constexpr int kMappingWait = 500;
    QElapsedTimer waited;
    waited.start();
    QWindow *handle = window->windowHandle();
    while (handle && !handle->isExposed() && waited.elapsed() < kMappingWait)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyCursor::BusyCursor()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_set = true;
    }
}

BusyCursor::~BusyCursor()
{
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace platform
