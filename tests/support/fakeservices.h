#pragma once

#include "platform/services.h"

#include <QStringList>
#include <QTemporaryDir>
#include <deque>

// A scripted desktop for tests: dialogs answer from queues (none when a
// queue is empty, as a cancelled dialog), and every call is recorded. The
// application's folder is a fresh temporary folder. Installs itself on
// construction and restores the real desktop on destruction.
class FakeServices : public platform::Services {
public:
    FakeServices();
    ~FakeServices() override;

    std::optional<QColor> chooseColor(const QString &prompt, const QColor &initial) override;
    std::optional<platform::FolderItem> openFile(const QString &typeName, const QString &startFolder) override;
    std::optional<platform::FolderItem> saveFile(const QString &typeName, const QString &proposal) override;
    std::optional<platform::FolderItem> openPicture(const QString &picturesLabel, const QString &allFilesLabel) override;
    std::optional<platform::FolderItem> selectFolder(const QString &start) override;
    void messageBox(const QString &text) override;
    bool confirm(const QString &question) override;
    void beep() override { ++beeps; }
    bool openUrl(const QString &url) override;
    std::optional<platform::PictureTarget> exportFile(const QString &title, const QString &proposal) override;
    QSize screenSize() override { return screen; }
    QString appFolder() override { return folder.path(); }

    QString path(const QString &name) const { return folder.filePath(name); }
    // Drops every answer still queued and every call recorded, as between
    // tests; the folder and the screen stay.
    void forget();

    QTemporaryDir folder;
    QSize screen{1024, 768};

    std::deque<std::optional<QColor>> colors;
    std::deque<std::optional<QString>> openPaths;
    std::deque<std::optional<QString>> savePaths;
    std::deque<std::optional<QString>> folders;
    // Where the export dialog answers to write, and in which format.
    std::deque<std::optional<std::pair<QString, QByteArray>>> exportTargets;
    // The answers to questions; no once they run out.
    std::deque<bool> answers;

    QStringList colorPrompts;
    QStringList openTypes;
    QStringList openFolders;  // where each Open dialog started
    QStringList pictureOpens; // "pictures label|all files label", answered from openPaths
    QStringList folderStarts;
    QStringList saveRequests; // "type|proposed file"
    QStringList messages;
    QStringList questions;
    QStringList urls;
    QStringList exportTitles;
    QStringList exportProposals;
    int beeps = 0;
};
