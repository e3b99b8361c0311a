#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <memory>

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

    // The process entry: the framework, the hand-over to a copy already
    // running, start-up, then the event loop. Returns the process's exit
    // status.
    static int _Main(int &argc, char **argv);

    // Start-up in its order: the tables, the file types, this object, the
    // menu bar, the bindings, the default window. The tests start the program
    // through it too.
    static std::unique_ptr<App> startUp();

    // Start-up steps, in their order.
    void _ApplicationAddMenuHandlers();
    void _MakeDefaultView();
    // Raises Open once the event loop runs, then opens the documents.
    void raiseOpen(const QList<QByteArray> &documentPaths);
    // Opens each document (a path in the file system's bytes) as the
    // desktop's request to open it would, in order. While a modal window is
    // shown, which works on the document, they wait until it has gone.
    void openDocuments(const QList<QByteArray> &documentPaths);

    // The documents named on a command line (the program's own name first),
    // as absolute paths taken from the current folder, in the file system's
    // bytes as given.
    static QList<QByteArray> documentArguments(const QList<QByteArray> &arguments);

    void Event_OpenDocument(const platform::FolderItem &item);
    void Event_EnableMenuItems();
    void Event_Close();
    void Event_Open();

    // Menu handlers; each returns false.
    bool _AppleQuorvelinfo_Action();
    bool _FileOpen_Action();
    bool _FileSave_Action();
    bool _FileNew_Action();
    bool _FileImportfolder_Action();
    bool _EditUndo_Action();
    bool _TextureRotate_Action();
    bool _TextureAddRow_Action();
    bool _TextureControl_Action();
    bool _TextureBrowser_Action();
    bool _TextureDuplicateRow_Action();
    bool _TextureDeleteRow_Action();
    bool _TextureTest_Action();
    bool _TextureZoomin_Action();
    bool _TextureZoomout_Action();
    bool _TextureZoombest_Action();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The file Save and Export propose, with that extension: the document's
    // name in its own folder.
    QString proposedFile(const QString &extension) const;
    // Tells the user when the file is one of the program's own files.
    static bool refusedAsOwnFile(const platform::FolderItem &file);

    bool m_closed = false;
    QList<QByteArray> m_waiting;
    // Where a document was last opened from or saved to in this run: where
    // Open starts, and Save for a document of no file.
    QString m_lastFolder;
};

// Asks the application to recompute which menu items are enabled (its
// EnableMenuItems event). Windows call this after changes that affect it.
void requestMenuEnabling();
