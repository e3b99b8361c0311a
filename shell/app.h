#pragma once

#include <QObject>
#include <QStringList>

namespace platform {
class FolderItem;
}

// The application object: one instance for the whole run, beside the Qt
// application. It holds no data of its own (the document and the state of the
// run are Globali's); it receives the application's events (Open once the event
// loop runs, Close when the program quits, OpenDocument for documents given by
// the desktop, EnableMenuItems whenever the menus' states are needed) and the
// 16 menu commands, which are bound to its handlers by item name.
class App : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;

    // The application object while one exists, else nullptr.
    static App *current();

    // The process entry's start-up sequence: the framework, the tables, the
    // file types, this object, the menu bar, the bindings, the default window,
    // then the event loop. Returns the process's exit status.
    static int _Main(int &argc, char **argv);

    // Start-up steps, in their order.
    void _ApplicationAddMenuHandlers();
    void _MakeDefaultView();
    // Raises Open once the event loop runs, then opens the documents.
    void raiseOpen(const QStringList &documentPaths);
    // Opens each document as the desktop's request to open it would, in
    // order. While a modal window is shown, which works on the document, they
    // wait until it has gone.
    void openDocuments(const QStringList &documentPaths);

    // The documents named on a command line (the program's own name first),
    // as absolute paths taken from the current folder.
    static QStringList documentArguments(const QStringList &arguments);

    void Event_OpenDocument(const platform::FolderItem &item);
    void Event_EnableMenuItems();
    void Event_Close();
    void Event_Open();

    // Menu handlers; each returns false. Virtual so that a test can tell which
    // one a menu item reaches.
    virtual bool _AppleQuorvelinfo_Action();
    virtual bool _FileOpen_Action();
    virtual bool _FileSave_Action();
    virtual bool _FileNew_Action();
    virtual bool _FileImportfolder_Action();
    virtual bool _EditUndo_Action();
    virtual bool _TextureRotate_Action();
    virtual bool _TextureAddRow_Action();
    virtual bool _TextureControl_Action();
    virtual bool _TextureBrowser_Action();
    virtual bool _TextureDuplicateRow_Action();
    virtual bool _TextureDeleteRow_Action();
    virtual bool _TextureTest_Action();
    virtual bool _TextureZoomin_Action();
    virtual bool _TextureZoomout_Action();
    virtual bool _TextureZoombest_Action();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_closed = false;
    QStringList m_waiting;
};

// Asks the application to recompute which menu items are enabled (its
// EnableMenuItems event). Windows call this after changes that affect it.
void requestMenuEnabling();
