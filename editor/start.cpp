#include "editor/start.h"

#include "core/refill.h"
#include "platform/window.h"
#include "shell/menubar.h"

#include <QCloseEvent>
#include <QCoreApplication>

Start::Start()
{
    setAttribute(Qt::WA_DeleteOnClose);
    MenuBar1::get().attachTo(this);

    platform::WindowDesign design;
    design.frame = platform::FrameKind::Floating;
    design.title = QStringLiteral("Control");
    design.size = QSize(220, 555);
    design.closeButton = false;
    design.minimiseButton = true;
    design.maximiseButton = false;
    design.resizable = false;
    auto *client = new QWidget(this);
    setCentralWidget(client);
    platform::applyDesign(this, design);

    createControls(client);

    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_quitting = true; });
}

void Start::opening()
{
    Event_Open();
    show();
}

void Start::Event_Open()
{
    platform::setClientPosition(this, 2, 40);
    Globali::mostra_colori();
}

// The window stays for the whole run; only quitting may close it.
void Start::closeEvent(QCloseEvent *event)
{
    if (!m_quitting) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// The row operations and the handlers below come with the row editing work.
void Start::esegui_add() {}
void Start::esegui_dup() {}
void Start::esegui_del() {}
void Start::esegui_cat() {}

void Start::Canvasl_MouseEnter(int) {}
void Start::Canvasl_MouseExit(int) {}
bool Start::Canvasl_MouseDown(int, int, int) { return false; }
bool Start::color_t_MouseDown(int, int, int) { return false; }
bool Start::patt_MouseDown(int, int, int) { return false; }
void Start::ListBox1_Change() {}
void Start::Sliderh_MouseEnter(int) {}
void Start::Sliderh_MouseExit(int) {}
void Start::Sliderh_ValueChanged(int) {}
void Start::ef_h_LostFocus(int) {}
void Start::but_add_Action() {}
void Start::but_dup_Action() {}
void Start::but_del_Action() {}
void Start::but_cat_Action() {}

platform::SingleInstance<Start> &startInstance()
{
    static platform::SingleInstance<Start> holder;
    return holder;
}

Start &start()
{
    return startInstance().get();
}
