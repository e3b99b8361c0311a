#include "shell/app.h"

#include "catalogue/browser.h"
#include "catalogue/modbrowser.h"
#include "catalogue/modeswitch.h"
#include "core/builtinpictures.h"
#include "core/documentfile.h"
#include "core/filetypes.h"
#include "core/globali.h"
#include "core/language.h"
#include "core/renderer.h"
#include "core/rowlist.h"
#include "core/snapshots.h"
#include "editor/fintexture.h"
#include "editor/listbox.h"
#include "editor/refill.h"
#include "editor/start.h"
#include "editor/wintest.h"
#include "platform/errors.h"
#include "platform/folderitem.h"
#include "platform/numbers.h"
#include "platform/pictureexport.h"
#include "platform/runningcopy.h"
#include "platform/services.h"
#include "platform/window.h"
#include "shell/application.h"
#include "shell/info.h"
#include "shell/languageswitch.h"
#include "shell/menubar.h"
#include "shell/preferences.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <utility>

namespace {

App *g_current = nullptr;

struct Binding {
    const char *item;
    bool (App::*handler)();
};

// The menu commands, bound by item name in this order.
const Binding kBindings[] = {
    {"AppleQuorvelinfo", &App::_AppleQuorvelinfo_Action},
    {"FileOpen", &App::_FileOpen_Action},
    {"FileSave", &App::_FileSave_Action},
    {"FileNew", &App::_FileNew_Action},
    {"FileImportfolder", &App::_FileImportfolder_Action},
    {"EditUndo", &App::_EditUndo_Action},
    {"TextureRotate", &App::_TextureRotate_Action},
    {"TextureAddRow", &App::_TextureAddRow_Action},
    {"TextureControl", &App::_TextureControl_Action},
    {"TextureBrowser", &App::_TextureBrowser_Action},
    {"TextureDuplicateRow", &App::_TextureDuplicateRow_Action},
    {"TextureDeleteRow", &App::_TextureDeleteRow_Action},
    {"TextureTest", &App::_TextureTest_Action},
    {"TextureZoomin", &App::_TextureZoomin_Action},
    {"TextureZoomout", &App::_TextureZoomout_Action},
    {"TextureZoombest", &App::_TextureZoombest_Action},
};

// The platform's colour from hue, saturation and value (0 to 1), each channel
// truncated to whole 8-bit steps.
QColor hsv(double hue, double saturation, double value)
{
    const QColor exact = QColor::fromHsvF(float(hue), float(saturation), float(value));
    return QColor(platform::toInteger(exact.redF() * 255.0), platform::toInteger(exact.greenF() * 255.0),
                  platform::toInteger(exact.blueF() * 255.0));
}

// Items without a handler of the program's: enabled, but for the time a modal
// window is shown.
const char *const kPlatformItems[] = {"EditCut", "EditCopy", "EditPaste", "EditClear"};

// A start that may not run beside the copy holding its application folder
// says why, in the language of the preferences, which it only reads.
void refuseStart(Language::Text message, const QString &path = {})
{
    const bool english =
        Preferences::load(platform::FolderItem::inAppFolder(Preferences::kFileName)).lingua == 1;
    QString text = Language::text(message, english);
    if (!path.isEmpty())
        text = text.arg(path);
    qWarning("%s", qPrintable(text));
    platform::services().messageBox(text);
}

void reportFailedWrite(const platform::FileWriter::Result &written, Language::Text failed)
{
    platform::services().messageBox(Globali::failedWriteMessage(written, failed));
}

} // namespace

App::App()
{
    g_current = this;
    // The windows have no close buttons and quitting is the Quit item's alone:
    // closing the about box or the tiling test over a hidden texture window
    // must not end the run.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        application->setQuitOnLastWindowClosed(false);
        connect(application, &QCoreApplication::aboutToQuit, this, &App::Event_Close);
        application->installEventFilter(this);
    }
}

App::~App()
{
    if (g_current == this)
        g_current = nullptr;
}

App *App::current()
{
    return g_current;
}

int App::_Main(int &argc, char **argv)
{
    Application framework(argc, argv);
    try {
        // Read once the framework has taken its own options out.
        const QList<QByteArray> documents = documentArguments(QList<QByteArray>(argv, argv + argc));
        // Copies sharing one application folder would share its snapshot and
        // preferences files: a later start hands its documents to the running
        // copy and ends without touching them.
        platform::RunningCopy running(platform::services().appFolder());
        switch (running.start(documents)) {
        case platform::RunningCopy::Start::Running:
            break;
        case platform::RunningCopy::Start::HandedOver:
            return 0;
        case platform::RunningCopy::Start::NoChannel:
            refuseStart(Language::Text::CopyNoChannel);
            return 1;
        case platform::RunningCopy::Start::NoAnswer:
            refuseStart(Language::Text::CopyNoAnswer);
            return 1;
        case platform::RunningCopy::Start::ForeignChannel:
            refuseStart(Language::Text::CopyForeignChannel, running.channel());
            return 1;
        case platform::RunningCopy::Start::LockUnsafe:
            refuseStart(Language::Text::LockUnsafe,
                        platform::FolderItem::inAppFolder(platform::RunningCopy::lockFileName()).absolutePath());
            return 1;
        }
        const std::unique_ptr<App> app = startUp();
        connect(&running, &platform::RunningCopy::documentsRequested, app.get(), &App::openDocuments);
        app->raiseOpen(documents);
        return framework.exec();
    } catch (const std::exception &exception) {
        Application::reportUnhandled(&exception);
    } catch (...) {
        Application::reportUnhandled(nullptr);
    }
    return 1;
}

std::unique_ptr<App> App::startUp()
{
    Globali::initialise();
    modbrowser::initialise();
    FileTypes::_Initialize();
    auto app = std::make_unique<App>();
    MenuBar1::get();
    app->_ApplicationAddMenuHandlers();
    app->_MakeDefaultView();
    return app;
}

void App::_ApplicationAddMenuHandlers()
{
    // A value still typed in a field is validated before any command, chosen
    // or by its key, so the command works on the document the window shows.
    for (const Binding &binding : kBindings) {
        connect(&MenuBar1::get().need(binding.item), &QAction::triggered, this, [this, handler = binding.handler] {
            if (startInstance().exists())
                start().validatePendingField();
            (this->*handler)();
        });
    }
    // The menus' states are computed whenever one is about to be shown, and
    // before a key is tried as a shortcut (eventFilter).
    for (QMenu *menu : MenuBar1::get().menus())
        connect(menu, &QMenu::aboutToShow, this, &App::Event_EnableMenuItems);
}

void App::_MakeDefaultView()
{
    Start &window = start();
    if (!window.ListBox1)
        throw NilObjectException("the row list of the main control window is missing");
    Globali::setRowListProvider([]() -> RowList & {
        ListBox *list = start().ListBox1;
        if (!list)
            throw NilObjectException("the row list of the main control window is missing");
        return *list;
    });
    Globali::setTextureViewProvider([]() -> TextureView & { return fintexture(); });
}

void App::raiseOpen(const QList<QByteArray> &documentPaths)
{
    QTimer::singleShot(0, this, [this, documentPaths] {
        Event_Open();
        openDocuments(documentPaths);
    });
}

void App::openDocuments(const QList<QByteArray> &documentPaths)
{
    if (QApplication::activeModalWidget()) {
        m_waiting << documentPaths;
        return;
    }
    for (const QByteArray &path : documentPaths) {
        const std::optional<platform::FolderItem> item = platform::FolderItem::fromSystemPath(path);
        if (!item)
            continue;
        // Inside the catalogue the rescan and the way out would each put
        // another texture in its place: back to Control first, as its button
        // goes.
        if (!Globali::controllo)
            modeswitch::leaveCatalogue(modeswitch::Exit::GiveTextureBack);
        Event_OpenDocument(*item);
    }
}

QList<QByteArray> App::documentArguments(const QList<QByteArray> &arguments)
{
    QList<QByteArray> paths;
    QByteArray here;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray &argument = arguments.at(i);
        if (argument.isEmpty())
            continue;
        if (!argument.startsWith('/') && here.isEmpty())
            here = platform::currentFolder();
        paths << platform::cleanSystemPath(argument.startsWith('/') ? argument : here + '/' + argument);
    }
    return paths;
}

void App::Event_Open()
{
    Globali::zoom = 1;
    Globali::lastlist = 0;
    Globali::controllo = true;
    Globali::undosi = true;
    Globali::undoactive = false;

    const Preferences::Values preferences =
        Preferences::load(platform::FolderItem::inAppFolder(Preferences::kFileName));
    Globali::lingua = preferences.lingua;
    modbrowser::cartpa = preferences.cartpa;

    if (Language::isEnglish())
        Globali::local_usa();
    else
        Globali::local_ita();

    Globali::colore[0] = hsv(0, 0, 0.5);
    for (size_t k = 1; k < Globali::colore.size(); ++k)
        Globali::colore[k] = hsv(0, 0.5, 0.5);
    // The main control window painted its swatches when it opened, before the
    // table was filled.
    Globali::mostra_colori();

    Fintexture &texture = fintexture();
    platform::setClientPosition(&texture, 228, 46);

    Globali::nometexture = Globali::kUntitledName;
    Globali::documentFolder.clear();
    Globali::disegno.reset();

    Globali::texture[0].reset();
    for (int n = 1; n < int(Globali::texture.size()); ++n)
        Globali::texture[size_t(n)] = BuiltinPictures::textureNumber(n);
}

void App::Event_Close()
{
    if (m_closed)
        return;
    m_closed = true;
    // A file that cannot be written is skipped; the old one stays.
    Preferences::save(platform::FolderItem::inAppFolder(Preferences::kFileName),
                      Preferences::Values{Globali::lingua, modbrowser::cartpa});
    for (const char *name : Globali::kSnapshotFiles) {
        const platform::FolderItem snapshot = platform::FolderItem::inAppFolder(QString::fromLatin1(name));
        if (snapshot.exists())
            snapshot.remove();
    }
}

void App::Event_OpenDocument(const platform::FolderItem &item)
{
    // Tried before anything is reset: a file that cannot be read leaves the
    // user's texture as it was.
    if (!Globali::apri_presentazione(item, Globali::Unopenable::Keeps)) {
        platform::services().messageBox(Language::text(Language::Text::OpenFailed).arg(item.name()));
        return;
    }
    Globali::nameDocumentAfter(item);
    m_lastFolder = Globali::documentFolder;
    Globali::visualizza(true);
    // A save that did not finish kept the old content aside: the user is
    // told where, and judges which to keep; neither file is touched.
    if (const std::optional<QString> notice = Globali::keptCopyNotice(item))
        platform::services().messageBox(*notice);
}

void App::Event_EnableMenuItems()
{
    const auto enable = [](const char *name, bool enabled) { MenuBar1::get().need(name).setEnabled(enabled); };
    // A modal window (the chooser, the name dialog, the about box, the tiling
    // test) works on the document beneath it: no command may change that
    // document meanwhile, so only Quit stays.
    if (QApplication::activeModalWidget()) {
        for (QAction *action : MenuBar1::get().entries()) {
            if (!action->menu() && !action->isSeparator() && action->menuRole() != QAction::QuitRole)
                action->setEnabled(false);
        }
        return;
    }
    for (const char *name : kPlatformItems)
        enable(name, true);

    const bool e = Globali::controllo;
    const bool rows = Globali::rowList().count() > 0;

    enable("AppleQuorvelinfo", true);
    enable("FileNew", e);
    enable("FileOpen", e);
    enable("EditUndo", e && Globali::undoactive);
    enable("TextureControl", true);
    enable("TextureBrowser", true);
    enable("TextureAddRow", e);
    for (const char *name : {"FileSave", "FileImportfolder", "TextureDuplicateRow", "TextureDeleteRow",
                             "TextureRotate", "TextureTest", "TextureZoombest"})
        enable(name, e && rows);
    enable("TextureZoomin", e && rows && Globali::zoom > 1);
    enable("TextureZoomout", e && rows && Globali::zoom < 4);

    const auto check = [](const char *name, bool checked) {
        QAction *action = &MenuBar1::get().need(name);
        action->setCheckable(true);
        action->setChecked(checked);
    };
    check("TextureControl", e);
    check("TextureBrowser", !e);
}

bool App::eventFilter(QObject *watched, QEvent *event)
{
    // Qt offers every key to the focus widget before trying it as a shortcut;
    // the menus' states must be current when it does.
    if (event->type() == QEvent::ShortcutOverride)
        Event_EnableMenuItems();
    // A modal window has gone: the documents that came meanwhile open now,
    // once its closing is done.
    if (event->type() == QEvent::WindowUnblocked && !m_waiting.isEmpty()) {
        QTimer::singleShot(0, this, [this] { openDocuments(std::exchange(m_waiting, {})); });
    }
    return QObject::eventFilter(watched, event);
}

bool App::_AppleQuorvelinfo_Action()
{
    info().show();
    return false;
}

bool App::_FileOpen_Action()
{
    const std::optional<platform::FolderItem> file =
        platform::services().openFile(FileTypes::pZellaroTexture.Name, m_lastFolder);
    if (!file)
        return false;
    Event_OpenDocument(*file);
    return false;
}

bool App::_FileSave_Action()
{
    const std::optional<platform::FolderItem> file =
        platform::services().saveFile(FileTypes::pZellaroTexture.Name, proposedFile(QStringLiteral(".kq4")));
    if (!file || refusedAsOwnFile(*file))
        return false;
    // The writer renames its finished file over an existing one, so that file
    // is not deleted beforehand: a failed write leaves its old content, or
    // names the copy that holds it.
    const platform::FileWriter::Result written = Globali::salva_presentazione(*file);
    if (!written) {
        reportFailedWrite(written, Language::Text::SaveFailed);
        return false;
    }
    Globali::nameDocumentAfter(*file);
    m_lastFolder = Globali::documentFolder;
    Globali::visualizza(true);
    return false;
}

bool App::_FileNew_Action()
{
    Globali::nuovonuovo();
    return false;
}

bool App::_FileImportfolder_Action()
{
    if (!Globali::disegno) {
        platform::services().beep();
        return false;
    }
    const QList<platform::PictureFormat> formats = platform::exportFormats();
    const QString extension = formats.isEmpty() ? QString() : QLatin1Char('.') + formats.first().extensions.first();
    const std::optional<platform::PictureTarget> target =
        platform::services().exportFile(Language::text(Language::Text::ExportPrompt), proposedFile(extension));
    if (!target || refusedAsOwnFile(target->item))
        return false;
    // Written as documents are: a failed write leaves an existing file's old
    // content, or names the copy that holds it.
    const QByteArray bytes = platform::encodePicture(*Globali::disegno, target->format);
    if (bytes.isEmpty()) {
        reportFailedWrite({}, Language::Text::ExportFailed);
        return false;
    }
    const platform::FileWriter::Result written =
        target->item.writeAtomically(bytes, Globali::keepFolder());
    if (!written)
        reportFailedWrite(written, Language::Text::ExportFailed);
    return false;
}

QString App::proposedFile(const QString &extension) const
{
    QString folder = Globali::documentFolder.isEmpty() ? m_lastFolder : Globali::documentFolder;
    QString name = Globali::nometexture;
    // A folder left to the dialog is its own start, the current folder. A
    // document read back from a snapshot file is named after it: the user
    // gets the untitled name instead, never the snapshot's place.
    const QString where = folder.isEmpty() ? QDir::currentPath() : folder;
    const std::optional<platform::FolderItem> own =
        platform::FolderItem::fromPath(QDir(where).filePath(name + QStringLiteral(".kq4")));
    if (own && modbrowser::writesOverOwnFile(*own)) {
        name = Globali::kUntitledName;
        folder = m_lastFolder;
    }
    return folder.isEmpty() ? name + extension : QDir(folder).filePath(name + extension);
}

bool App::refusedAsOwnFile(const platform::FolderItem &file)
{
    if (!modbrowser::writesOverOwnFile(file))
        return false;
    platform::services().messageBox(Language::text(Language::Text::OwnFileName));
    return true;
}

bool App::_EditUndo_Action()
{
    const platform::FolderItem snapshot =
        platform::FolderItem::inAppFolder(QString::fromLatin1(Globali::kUndoFile));
    // Without its file (removed from outside, or not the user's own) the
    // user's texture stays, and there is nothing to undo.
    if (Globali::readSnapshot(snapshot)) {
        const Picture shown = Globali::disegno;
        Globali::rowList().setSelectedIndex(Globali::lastlist);
        // Selecting the row has redrawn already, unless the selection stood
        // as it was: one step, one redraw.
        if (Globali::disegno == shown)
            Globali::visualizza(true);
    }
    Globali::undoactive = false;
    Event_EnableMenuItems();
    return false;
}

bool App::_TextureRotate_Action()
{
    Globali::ruotato = !Globali::ruotato;
    Globali::visualizza(true);
    return false;
}

bool App::_TextureAddRow_Action()
{
    start().esegui_add();
    return false;
}

bool App::_TextureControl_Action()
{
    if (!Globali::controllo)
        browser().esegui_con();
    return false;
}

bool App::_TextureBrowser_Action()
{
    if (Globali::controllo)
        start().esegui_cat();
    return false;
}

bool App::_TextureDuplicateRow_Action()
{
    start().esegui_dup();
    return false;
}

bool App::_TextureDeleteRow_Action()
{
    start().esegui_del();
    return false;
}

bool App::_TextureTest_Action()
{
    wintest().show();
    return false;
}

// The zoom commands keep no limits of their own: the enabling offers Zoom >
// only above level 1 and Zoom < only below 4, and each refreshes it at once.
bool App::_TextureZoomin_Action()
{
    Globali::zoom -= 1;
    Globali::visualizza(true);
    Event_EnableMenuItems();
    return false;
}

bool App::_TextureZoomout_Action()
{
    Globali::zoom += 1;
    Globali::visualizza(true);
    Event_EnableMenuItems();
    return false;
}

bool App::_TextureZoombest_Action()
{
    Globali::zoom = 1;
    Globali::visualizza(true);
    Event_EnableMenuItems();
    return false;
}

void requestMenuEnabling()
{
    if (App *app = App::current())
        app->Event_EnableMenuItems();
}
