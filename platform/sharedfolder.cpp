#include "platform/sharedfolder.h"

#include "platform/descriptor.h"
#include "platform/paths.h"

#include <QList>

#include <acl/libacl.h>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The account databases answer ERANGE while an entry does not fit the
// buffer; past this size the answer counts as an error.
constexpr size_t kLargestEntry = size_t(1) << 20;

bool grown(std::vector<char> &buffer)
{
    if (buffer.size() >= kLargestEntry)
        return false;
    buffer.resize(buffer.size() * 2);
    return true;
}

// Whether the name is an account of that uid; a name the database does not
// know is someone else.
bool isAccount(const char *name, uid_t user)
{
    std::vector<char> buffer(1024);
    passwd entry {};
    passwd *found = nullptr;
    int error = 0;
    while ((error = ::getpwnam_r(name, &entry, buffer.data(), buffer.size(), &found)) == ERANGE && grown(buffer)) {
    }
    return error == 0 && found && found->pw_uid == user;
}

// Whether an account besides the user belongs to the group: one the group
// database lists, or one whose primary group it is. A lookup that fails
// counts as such an account.
bool hasOtherMember(gid_t gid, uid_t user)
{
    std::vector<char> buffer(1024);
    group entry {};
    group *found = nullptr;
    int error = 0;
    while ((error = ::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE && grown(buffer)) {
    }
    if (error != 0)
        return true;
    if (found) {
        for (char **member = found->gr_mem; member && *member; ++member) {
            if (!isAccount(*member, user))
                return true;
        }
    }
    // A group lists only its supplementary members.
    bool others = false;
    passwd account {};
    passwd *next = nullptr;
    ::setpwent();
    for (;;) {
        error = ::getpwent_r(&account, buffer.data(), buffer.size(), &next);
        // The same entry is given again into the larger buffer.
        if (error == ERANGE && grown(buffer))
            continue;
        if (error != 0 || !next) {
            others = error != 0 && error != ENOENT;
            break;
        }
        if (next->pw_gid == gid && next->pw_uid != user) {
            others = true;
            break;
        }
    }
    ::endpwent();
    return others;
}

// Whether the folder's access control list grants write to another user or
// to a group with another member. A file system without such lists leaves
// the mode to tell.
bool listGrantsOthers(const QByteArray &folder, uid_t user)
{
    acl_t list = ::acl_get_file(folder.constData(), ACL_TYPE_ACCESS);
    if (!list)
        return errno != ENOTSUP && errno != ENOSYS;
    const auto writes = [](acl_entry_t entry) {
        acl_permset_t permissions = nullptr;
        return ::acl_get_permset(entry, &permissions) == 0 && ::acl_get_perm(permissions, ACL_WRITE) == 1;
    };
    // The mask bounds what named users and groups are granted.
    bool maskWrites = true;
    acl_entry_t entry = nullptr;
    for (int got = ::acl_get_entry(list, ACL_FIRST_ENTRY, &entry); got == 1;
         got = ::acl_get_entry(list, ACL_NEXT_ENTRY, &entry)) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (::acl_get_tag_type(entry, &tag) == 0 && tag == ACL_MASK)
            maskWrites = writes(entry);
    }
    bool others = false;
    for (int got = ::acl_get_entry(list, ACL_FIRST_ENTRY, &entry); got == 1 && maskWrites && !others;
         got = ::acl_get_entry(list, ACL_NEXT_ENTRY, &entry)) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (::acl_get_tag_type(entry, &tag) != 0 || (tag != ACL_USER && tag != ACL_GROUP) || !writes(entry))
            continue;
        void *qualifier = ::acl_get_qualifier(entry);
        if (!qualifier)
            others = true;
        else if (tag == ACL_USER)
            others = *static_cast<uid_t *>(qualifier) != user;
        else
            others = hasOtherMember(*static_cast<gid_t *>(qualifier), user);
        ::acl_free(qualifier);
    }
    ::acl_free(list);
    return others;
}

} // namespace

bool othersMayWrite(const QByteArray &folder)
{
    struct stat info {};
    if (folder.isEmpty() || ::stat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return true;
    const uid_t user = ::geteuid();
    if (info.st_uid != user || (info.st_mode & S_IWOTH) != 0)
        return true;
    // With an access control list these bits are its mask, which may grant
    // the owning group more than it has: erring towards shared.
    if ((info.st_mode & S_IWGRP) != 0 && hasOtherMember(info.st_gid, user))
        return true;
    return listGrantsOthers(folder, user);
}

namespace {

// The folder as a path the system examines, for the calls that take no
// descriptor.
QByteArray pathOf(int folder)
{
    return "/proc/self/fd/" + QByteArray::number(folder);
}

bool mayFollow(int folder, uid_t linkOwner)
{
    return linkOwner == ::geteuid() || linkOwner == 0 || !othersMayWrite(pathOf(folder));
}

constexpr int kMaxLinks = 40;

} // namespace

QByteArray WalkedPath::path() const
{
    return joinedSystemPath(folderPath, name);
}

WalkedPath walkToName(const QByteArray &path, LastLink last)
{
    WalkedPath walked;
    if (path.isEmpty() || path.contains('\0'))
        return walked;
    const auto fromRoot = [](Descriptor &folder, QByteArray &reached) {
        folder = Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        reached = "/";
    };
    Descriptor folder;
    QByteArray reached; // free of links, so ".." is its own folder
    if (path.startsWith('/')) {
        fromRoot(folder, reached);
    } else {
        folder = Descriptor(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        reached = currentFolder();
    }
    QList<QByteArray> ahead = path.split('/');
    for (int links = 0; folder.valid();) {
        while (!ahead.isEmpty() && (ahead.constFirst().isEmpty() || ahead.constFirst() == "."))
            ahead.removeFirst();
        // A path that ends at a folder names no file.
        if (ahead.isEmpty())
            break;
        const QByteArray part = ahead.takeFirst();
        const bool atName = ahead.isEmpty();
        if (part == "..") {
            if (atName)
                break;
            folder = Descriptor(::openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            reached = folderOfSystemPath(reached);
            continue;
        }
        Descriptor next(::openat(folder.get(), part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        const bool examined = next.valid() && ::fstat(next.get(), &info) == 0;
        if (atName && (!examined || !S_ISLNK(info.st_mode) || last == LastLink::Keep)) {
            walked.folder = std::move(folder);
            walked.folderPath = reached;
            walked.name = part;
            break;
        }
        if (!examined)
            break;
        if (S_ISDIR(info.st_mode)) {
            folder = std::move(next);
            reached = joinedSystemPath(reached, part);
            continue;
        }
        if (!S_ISLNK(info.st_mode))
            break;
        if (!mayFollow(folder.get(), info.st_uid)) {
            walked.refused = joinedSystemPath(reached, part);
            walked.owner = info.st_uid;
            break;
        }
        // The link read is the link examined, whatever takes its name meanwhile.
        const std::optional<QByteArray> target = linkTarget(next.get(), "");
        if (!target || target->isEmpty() || ++links > kMaxLinks)
            break;
        if (target->startsWith('/'))
            fromRoot(folder, reached);
        ahead = target->split('/') + ahead;
    }
    return walked;
}

QString accountName(uid_t uid)
{
    std::vector<char> buffer(1024);
    passwd entry {};
    passwd *found = nullptr;
    while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE && grown(buffer)) {
    }
    return found ? QString::fromLocal8Bit(found->pw_name) : QString::number(uid);
}

} // namespace platform
