#pragma once

#include "bindmount.h"
#include "childprocess.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <grp.h>
#include <initializer_list>
#include <vector>

// Turns the calling process, for good, into another account: user uid,
// primary group gid and the further groups given, with no privilege left.
// Only root can; false when the process could not.
inline bool becomeAccount(uid_t uid, gid_t gid, std::initializer_list<gid_t> groups)
{
    const std::vector<gid_t> list(groups);
    return ::setgroups(list.size(), list.data()) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0
           && ::getuid() == uid && ::geteuid() == uid;
}

// Runs body in a child process as another account (becomeAccount). The test
// must run as root. Gives the body's result as the child's exit status, or
// -1 when the child could not become that account or did not exit normally.
template <typename Body>
int asAccount(uid_t uid, gid_t gid, std::initializer_list<gid_t> groups, Body body)
{
    return inChildProcess([uid, gid, groups] { return becomeAccount(uid, gid, groups); }, body);
}

// The accounts and groups of this machine with some of a test's own added,
// for a child process that enters them: copies of /etc/passwd and /etc/group
// ending with the lines given are bound over the originals in a mount
// namespace of the child's own, so the machine's files and every other
// process are left alone. Lines as in those files ("name:x:uid:gid::/:/bin/sh",
// "name:x:gid:member,member").
class AccountDatabase {
public:
    AccountDatabase(const QByteArray &accounts, const QByteArray &groups)
    {
        m_passwd = copyWith("/etc/passwd", "passwd", accounts);
        m_group = copyWith("/etc/group", "group", groups);
    }

    // In a child process run as root, before it becomes another account: the
    // lookups see the copies from then on. False when the system refuses (no
    // root, no mount namespaces).
    bool enter() const
    {
        return !m_passwd.isEmpty() && !m_group.isEmpty() && ownMountNamespace()
               && bindMount(m_passwd.constData(), "/etc/passwd") && bindMount(m_group.constData(), "/etc/group");
    }

private:
    QByteArray copyWith(const char *original, const char *name, const QByteArray &lines)
    {
        QFile from(QString::fromLatin1(original));
        QFile to(m_folder.filePath(QString::fromLatin1(name)));
        if (!m_folder.isValid() || !from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly))
            return {};
        QByteArray text = from.readAll();
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += '\n';
        if (to.write(text + lines) != text.size() + lines.size())
            return {};
        to.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                          | QFileDevice::ReadOther);
        return QFile::encodeName(to.fileName());
    }

    QTemporaryDir m_folder;
    QByteArray m_passwd;
    QByteArray m_group;
};

// Accounts for tests of a folder shared with a group: the user, whose
// private group is its own, another account, and a third whose primary group
// lists nobody. "zellarotools" lists the user and the other account;
// "zellarosolo" lists the user alone.
namespace testaccounts {
constexpr uid_t kUser = 64101;
constexpr gid_t kUserGroup = 64101;
constexpr uid_t kOther = 64102;
constexpr gid_t kOtherGroup = 64102;
constexpr gid_t kTools = 64110;
constexpr gid_t kDesk = 64111;
constexpr gid_t kSolo = 64112;
inline const QByteArray kAccounts = "zellarouser:x:64101:64101::/nonexistent:/usr/sbin/nologin\n"
                                    "zellaroother:x:64102:64102::/nonexistent:/usr/sbin/nologin\n"
                                    "zellarothird:x:64103:64111::/nonexistent:/usr/sbin/nologin\n";
inline const QByteArray kGroups = "zellarouser:x:64101:\n"
                                  "zellaroother:x:64102:\n"
                                  "zellarotools:x:64110:zellarouser,zellaroother\n"
                                  "zellarodesk:x:64111:\n"
                                  "zellarosolo:x:64112:zellarouser\n";
} // namespace testaccounts
