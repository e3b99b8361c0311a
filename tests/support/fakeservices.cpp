/*
 * A scripted desktop for tests. Each dialog call records its arguments in one of the public lists
 * and takes its answer from the front of a queue. An empty queue, or a queued nullopt, acts as a
 * cancelled dialog.
 */
#include "fakeservices.h"

namespace {
// Removes and gives the front answer. A queued nullopt lets a test script a cancel between real
// answers.
template <typename T>
std::optional<T> take(std::deque<std::optional<T>> &queue)
{
    if (queue.empty())
        return std::nullopt;
    std::optional<T> answer = queue.front();
    queue.pop_front();
    return answer;
}

std::optional<platform::FolderItem> item(const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    return platform::FolderItem::fromPath(*path);
}
} // namespace

FakeServices::FakeServices()
{
    // Installed at once, so the code under test reaches this object as soon as it exists.
    platform::setServices(this);
}

FakeServices::~FakeServices()
{
    platform::setServices(nullptr);
}

void FakeServices::forget()
{
    colors.clear();
    openPaths.clear();
    savePaths.clear();
    folders.clear();
    exportTargets.clear();
    answers.clear();
    // Only the call records are cleared here; the queues are cleared above, and the folder and
    // screen are left alone.
    for (QStringList *records : {&colorPrompts, &openTypes, &openFolders, &pictureOpens, &folderStarts, &saveRequests,
                                 &messages, &questions, &urls, &exportTitles, &exportProposals})
        records->clear();
    beeps = 0;
}

std::optional<QColor> FakeServices::chooseColor(const QString &prompt, const QColor &)
{
    colorPrompts << prompt;
    return take(colors);
}

std::optional<platform::FolderItem> FakeServices::openFile(const QString &typeName, const QString &startFolder)
{
    openTypes << typeName;
    openFolders << startFolder;
    return item(take(openPaths));
}

std::optional<platform::FolderItem> FakeServices::saveFile(const QString &typeName, const QString &proposal)
{
    // Recorded as one string, e.g. "zellaro/texture|/tmp/x/Texture.kq4".
    saveRequests << typeName + QLatin1Char('|') + proposal;
    return item(take(savePaths));
}

std::optional<platform::FolderItem> FakeServices::openPicture(const QString &picturesLabel,
                                                              const QString &allFilesLabel)
{
    pictureOpens << picturesLabel + QLatin1Char('|') + allFilesLabel;
    // Shares openPaths with openFile, so the answers for both come from one queue in call order.
    return item(take(openPaths));
}

std::optional<platform::FolderItem> FakeServices::selectFolder(const QString &start)
{
    folderStarts << start;
    return item(take(folders));
}

void FakeServices::messageBox(const QString &text)
{
    messages << text;
}

bool FakeServices::confirm(const QString &question)
{
    questions << question;
    // With no answers left, the question is answered No.
    if (answers.empty())
        return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
}

bool FakeServices::openUrl(const QString &url)
{
    urls << url;
    // Only records the link and reports success; nothing is opened.
    return true;
}

std::optional<platform::PictureTarget> FakeServices::exportFile(const QString &title, const QString &proposal)
{
    exportTitles << title;
    exportProposals << proposal;
    const std::optional<std::pair<QString, QByteArray>> target = take(exportTargets);
    // An empty queue or a queued nullopt cancels the export.
    if (!target)
        return std::nullopt;
    const std::optional<platform::FolderItem> file = item(target->first);
    if (!file)
        return std::nullopt;
    return platform::PictureTarget{*file, target->second};
}
