#pragma once

#include "platform/paths.h"

#include <QByteArray>
#include <QStringView>
#include <array>

// The files the program keeps for itself in the application's folder, by
// their bare names: the two snapshots of the document, the preferences, and
// the lock through which one copy holds the folder. Each part that uses one
// takes its name from here, and no save, export or catalogue entry may land
// on any of them.
namespace platform::ownfiles {

inline constexpr const char *kUndoSnapshot = "zellaroundo.kq4";
inline constexpr const char *kTempSnapshot = "zellarotemp.kq4";
inline constexpr const char *kPreferences = "zellaroprfs.txt";
inline constexpr const char *kLock = "zellaro.lock";

inline constexpr std::array<const char *, 4> kAll{kUndoSnapshot, kTempSnapshot, kPreferences, kLock};

// Whether a bare file name is one of them, whatever its case: a folder on a
// file system that ignores case takes any spelling for the same file.
bool isOwnName(QStringView name);

// Whether the file is one of them as it stands in the folder (a system
// path), by device and inode, so that a second name of it counts too. Each
// is examined without following a link: only a regular file is one of them.
bool isOwnIdentity(const QByteArray &folder, const FileIdentity &file);

} // namespace platform::ownfiles
