/*
 * Builds and runs the about box: a main window with a movable modal frame, the shared menu bar and
 * a fixed 260 by 152 client area. Once it is built, opening centres it on the screen and shows it.
 * OK, Return, Enter, Escape and the window manager's close each bring back the main control
 * window, and Qt deletes the box once it is closed. The event filter watches the credit label,
 * which is underlined while the pointer is over it and opens the mail link when pressed. A press
 * on the icon opens the web link.
 */
#include "shell/info.h"

#include "core/builtinpictures.h"
#include "editor/controls.h"
#include "editor/start.h"
#include "platform/services.h"
#include "platform/window.h"
#include "shell/menubar.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace controls;

namespace {

// The client size, used both as the design size and to centre the box in opening.
constexpr int kWidth = 260;
constexpr int kHeight = 152;

// Makes one bold, horizontally centred, single-line label on the client at that place; the box's
// two text lines are built with it.
StaticText *line(QWidget *client, const QRect &place, const QString &content, const QColor &color)
{
    auto *label = new StaticText(client);
    label->setGeometry(place);
    label->setFont(designFont(12, true));
    label->setTextColor(color);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setMultiline(false);
    label->setText(content);
    return label;
}

} // namespace

Info::Info()
{
    // Qt deletes the window once it is closed, so nothing of a closed box stays for the next time
    // it is shown.
    setAttribute(Qt::WA_DeleteOnClose);
    // The shared menus stay reachable while the box is in front.
    MenuBar1::get().attachTo(this);

    auto *client = new QWidget(this);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, QColor(255, 200, 236));
    client->setPalette(palette);
    // Without auto-fill the palette's window colour would not be painted behind the controls.
    client->setAutoFillBackground(true);
    setCentralWidget(client);
    platform::applyDesign(this, {.frame = platform::FrameKind::MovableModal,
                                 .title = QStringLiteral("Zellaro info"),
                                 .size = QSize(kWidth, kHeight)});

    PushButton1 = new PushButton(client);
    PushButton1->setGeometry(81, 124, 100, 20);
    PushButton1->setFont(designFont(12, true));
    PushButton1->setCaption(QStringLiteral("OK"));
    PushButton1->setDefault(true);
    connect(PushButton1, &PushButton::clicked, this, &Info::PushButton1_Action);

    StaticText1 = line(client, QRect(0, 6, 260, 16), QStringLiteral("Zellaro - v1.50 (Universal Binary)"),
                       QColor(0, 127, 0));

    StaticText2 = line(client, QRect(22, 24, 220, 16), QStringLiteral("by the Zellaro team"), QColor(0, 0, 127));
    // The label has no mouse events of its own to offer; the window watches it.
    StaticText2->installEventFilter(this);

    Canvas1 = new Canvas(client);
    Canvas1->setGeometry(98, 48, 64, 64);
    Canvas1->setBackdrop(icona());
    connect(Canvas1, &Canvas::mouseDown, this, &Info::Canvas1_MouseDown);

    PushButton1->setFocus();
}

void Info::opening()
{
    // Centres the box. On a 1920 by 1080 screen it goes to 830, 464; qMax keeps a screen smaller
    // than the box (200 wide gives -30) from pushing it past the left or top edge, so it sits at
    // 0.
    const QSize screen = platform::services().screenSize();
    platform::setClientPosition(this, qMax(0, (screen.width() - kWidth) / 2),
                                qMax(0, (screen.height() - kHeight) / 2));
    show();
}

QString Info::mailLink()
{
    return QStringLiteral("mailto:zellaro@example.org");
}

QString Info::webLink()
{
    return QStringLiteral("https://zellaro.example.org");
}

// Shows the main control window in either mode; in catalogue mode the
// catalogue stays as it is.
void Info::PushButton1_Action()
{
    // A close() made here is not spontaneous, so closeEvent leaves the control window alone and it
    // is shown once, by this line.
    close();
    start().show();
}

// The window manager's close (its button, Alt+F4) ends the box as OK does.
void Info::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // Only a window-manager close is spontaneous; the accepted check leaves the control window
    // hidden when the close was refused and the box still stands.
    if (event->spontaneous() && event->isAccepted())
        start().show();
}

void Info::StaticText2_MouseExit()
{
    QFont font = StaticText2->font();
    font.setUnderline(false);
    StaticText2->setFont(font);
}

void Info::StaticText2_MouseEnter()
{
    QFont font = StaticText2->font();
    font.setUnderline(true);
    StaticText2->setFont(font);
}

bool Info::StaticText2_MouseDown(int, int)
{
    platform::services().openUrl(mailLink());
    return false;
}

bool Info::Canvas1_MouseDown(int, int)
{
    platform::services().openUrl(webLink());
    return false;
}

bool Info::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StaticText2) {
        switch (event->type()) {
        case QEvent::Enter:
            StaticText2_MouseEnter();
            break;
        case QEvent::Leave:
            StaticText2_MouseExit();
            break;
        // Returning true keeps the press from reaching the label itself, while Enter and Leave
        // still pass on to it.
        case QEvent::MouseButtonPress: {
            // The point is in the label's own coordinates; the handler does not use it.
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            StaticText2_MouseDown(at.x(), at.y());
            return true;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// A default button presses on Return, and Escape closes, only inside a
// dialog; this box is a main window, so it does both itself. OK is its only
// answer.
void Info::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        PushButton1->click();
        return;
    default:
        break;
    }
    QMainWindow::keyPressEvent(event);
}

platform::SingleInstance<Info> &infoInstance()
{
    // A function-local static: the holder is made on the first call and shared by every later
    // caller.
    static platform::SingleInstance<Info> holder;
    return holder;
}

Info &info()
{
    return infoInstance().get();
}
