#include "editor/start.h"

#include "catalogue/modeswitch.h"
#include "core/globali.h"
#include "core/language.h"
#include "core/renderer.h"
#include "core/undo.h"
#include "editor/controls.h"
#include "editor/finmappe.h"
#include "editor/refill.h"
#include "platform/services.h"
#include "platform/window.h"
#include "shell/languageswitch.h"
#include "shell/menubar.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QCoreApplication>

Start::Start()
{
    setAttribute(Qt::WA_DeleteOnClose);
    MenuBar1::get().attachTo(this);

    auto *client = new QWidget(this);
    setCentralWidget(client);
    platform::applyDesign(this, {.frame = platform::FrameKind::Floating,
                                 .title = QStringLiteral("Control"),
                                 .size = QSize(220, 555)});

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

void Start::applyTexts(bool english)
{
    using controls::need;
    using Language::Text;
    setWindowTitle(Language::text(Text::ControlTitle, english));
    need(but_cat, "start.but_cat").setCaption(Language::text(Text::ControlBrowser, english));
    need(but_add, "start.but_add").setCaption(Language::text(Text::ControlAddRow, english));
    need(but_dup, "start.but_dup").setCaption(Language::text(Text::ControlDuplicateRow, english));
    need(but_del, "start.but_del").setCaption(Language::text(Text::ControlDeleteRow, english));
    const Text labels[] = {Text::ControlBorder, Text::ControlHeight, Text::ControlWidth1,
                           Text::ControlWidth2, Text::ControlWidth3, Text::ControlOffset};
    for (size_t k = 0; k < std::size(labels); ++k)
        need(st_h[k], "start.st_h").setText(Language::text(labels[k], english));

    controls::StaticText &help = need(sthelp, "start.sthelp");
    help.setText(Language::helpLineAfterSwitch(help.text(), english));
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

// Hiding the window (the catalogue entered from a menu) leaves its fields.
void Start::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        validatePendingField();
    QMainWindow::hideEvent(event);
}

// Return is the default button's, Add row; a field takes it for itself, and a
// focused button answers it as its own press.
void Start::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    auto *focused = qobject_cast<QPushButton *>(focusWidget());
    QPushButton *pressed = focused ? focused : but_add;
    if (pressed && pressed->isEnabled() && pressed->isVisible())
        pressed->click();
}

void Start::but_add_Action()
{
    esegui_add();
}

void Start::but_dup_Action()
{
    esegui_dup();
}

void Start::but_del_Action()
{
    esegui_del();
}

void Start::but_cat_Action()
{
    esegui_cat();
}

void Start::esegui_cat()
{
    modeswitch::enterCatalogue();
}

namespace {

// Gives slot s of a row the colour, and takes its picture away together with
// the reference that names it, so the colour is what gets drawn and stored.
void paintSlot(size_t row, size_t slot, const QColor &colour)
{
    Globali::Row &fields = Globali::dati.at(row);
    fields.at(3 * slot + 6) = colour.red();
    fields.at(3 * slot + 7) = colour.green();
    fields.at(3 * slot + 8) = colour.blue();
    Globali::mappa.at(row).at(slot).reset();
    Globali::fmappa.at(row).at(slot).clear();
}

} // namespace

// The snapshot is taken before the picker opens, whatever the user then does;
// a cancelled picker still repaints the swatches and redraws.
bool Start::color_t_MouseDown(int index, int, int)
{
    if (index < 0 || index > 4 || !hasCurrentRow())
        return false;
    const size_t k = size_t(index);
    const size_t current = size_t(Globali::puntatore);
    Globali::undoreg();
    const QColor shown = controls::need(color_t[k], "start.color_t").fillColor();
    const std::optional<QColor> chosen =
        platform::services().chooseColor(Language::bothLanguages(Language::Text::ColourPrompt, u"/"), shown);
    if (chosen) {
        const QColor c = chosen->toRgb();
        Globali::colore[k] = c;
        paintSlot(current, k, c);
        if (k == 0) {
            // The border is drawn from row 0.
            paintSlot(0, 0, c);
        } else if (k == 1) {
            // The whole row is never drawn itself; its colour goes to the tiles.
            for (size_t j = 2; j <= 4; ++j) {
                Globali::colore[j] = c;
                paintSlot(current, j, c);
            }
        }
    }
    Globali::mostra_colori();
    Globali::visualizza(true);
    return false;
}

bool Start::patt_MouseDown(int index, int, int)
{
    if (index < 0 || index > 4)
        return false;
    Globali::textindex = index;
    finmappe().show();
    return false;
}

void Start::Canvasl_MouseEnter(int index)
{
    controls::need(Rectsel[index], "start.Rectsel").setVisible(true);
}

void Start::Canvasl_MouseExit(int index)
{
    controls::need(Rectsel[index], "start.Rectsel").setVisible(false);
}

bool Start::Canvasl_MouseDown(int index, int, int)
{
    Globali::lingua = index + 1;
    if (Language::isEnglish())
        Globali::local_usa();
    else
        Globali::local_ita();
    return false;
}

platform::SingleInstance<Start> &startInstance()
{
    static platform::SingleInstance<Start> holder;
    return holder;
}

Start &start()
{
    return startInstance().get();
}
