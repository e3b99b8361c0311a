#pragma once

#include "platform/ownfiles.h"

#include <array>

// The snapshot files' bare names in the application's folder: the undo
// snapshot taken before every edit, and the user's texture kept while the
// catalogue is shown. Neither outlives the run, and neither is a catalogue
// entry.
namespace Globali {

inline constexpr const char *kUndoFile = platform::ownfiles::kUndoSnapshot;
inline constexpr const char *kTempFile = platform::ownfiles::kTempSnapshot;
inline constexpr std::array<const char *, 2> kSnapshotFiles{kUndoFile, kTempFile};

} // namespace Globali
