#include "editor/wintest.h"

#include "core/globali.h"
#include "editor/controls.h"
#include "platform/services.h"
#include "platform/window.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWidget>


Wintest::Wintest()
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The client area shows the tiling picture at its own size; a click
    // anywhere ends the test.
    m_area = new controls::Canvas(this);
    setCentralWidget(m_area);
    connect(m_area, &controls::Canvas::mouseDown, this, &Wintest::Event_MouseDown);
    platform::applyDesign(this, {.frame = platform::FrameKind::ModalFullScreen,
                                 .title = QStringLiteral("Untitled"),
                                 .size = QSize(300, 300)});
}

Picture Wintest::backdrop() const
{
    return m_area->backdrop();
}

void Wintest::opening()
{
    Event_Open();
    show();
}

void Wintest::Event_Open()
{
    platform::setClientPosition(this, 0, 0);
    const QSize screen = platform::services().screenSize();
    platform::setClientSize(this, screen.width(), screen.height());

    const Picture tiling = platform::newPicture(width(), height());
    // Without a rendered picture the window shows the new picture as made.
    if (tiling && Globali::disegno)
        tile(*tiling, *Globali::disegno);
    m_area->setBackdrop(tiling);
}

bool Wintest::Event_MouseDown(int, int)
{
    close();
    return false;
}

// The window covers the screen: without a mouse, Escape is the way out.
void Wintest::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

QList<int> Wintest::tilePositions(int pictureExtent, int windowExtent)
{
    QList<int> positions;
    if (pictureExtent < 1)
        return positions;
    for (qint64 at = 0; at <= windowExtent; at += pictureExtent)
        positions.append(int(at));
    return positions;
}

// One row of copies is laid first and then repeated down the target:
// columns + rows drawings instead of columns × rows, so a texture of a few
// pixels still tiles a large screen at once. The copies of a row neither
// overlap nor leave gaps, so the result is the same as copy by copy.
void Wintest::tile(QImage &target, const QImage &picture)
{
    const QList<int> columns = tilePositions(picture.width(), target.width());
    const QList<int> rows = tilePositions(picture.height(), target.height());
    if (columns.isEmpty() || rows.isEmpty() || target.isNull())
        return;

    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage strip(target.width(), qMin(source.height(), target.height()), QImage::Format_ARGB32_Premultiplied);
    if (strip.isNull())
        return;
    {
        QPainter painter(&strip);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (int x : columns)
            painter.drawImage(QPoint(x, 0), source);
    }
    QPainter painter(&target);
    for (int y : rows)
        painter.drawImage(QPoint(0, y), strip);
}

platform::SingleInstance<Wintest> &wintestInstance()
{
    static platform::SingleInstance<Wintest> holder;
    return holder;
}

Wintest &wintest()
{
    return wintestInstance().get();
}
