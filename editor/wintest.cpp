#include "editor/wintest.h"

#include "core/globali.h"
#include "platform/services.h"
#include "platform/window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace {

// The client area: the tiling picture at its own size, and the click that
// ends the test.
class TilingArea : public QWidget {
public:
    explicit TilingArea(Wintest *window) : QWidget(window), m_window(window) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Picture &picture = m_window->backdrop();
        if (!picture)
            return;
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), *picture);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        m_window->Event_MouseDown(at.x(), at.y());
    }

private:
    Wintest *m_window;
};

} // namespace

Wintest::Wintest()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(new TilingArea(this));
    platform::applyDesign(this, {.frame = platform::FrameKind::ModalFullScreen,
                                 .title = QStringLiteral("Untitled"),
                                 .size = QSize(300, 300)});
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

    m_backdrop = platform::newPicture(width(), height());
    // Without a rendered picture the window shows the new picture as made.
    if (m_backdrop && Globali::disegno)
        tile(*m_backdrop, *Globali::disegno);
    centralWidget()->update();
}

bool Wintest::Event_MouseDown(int, int)
{
    close();
    return false;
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
