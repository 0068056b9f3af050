#pragma once

// What killed runs left in a folder: their staging folders, and the publication step one of them was in.
// Every run on a set, and every division, settles them first (through run_folder.h), so that it sees a
// whole set, never a step cut in two.

#include <string>

#include "platform/folder.h"

namespace pelk {

// For each staging folder in `folder` that is this user's and that no run holds: a step under way is ended
// (every new file named, the older set's files that it replaced or removed gone) where the new set is whole
// there, else undone (the older set's files back under their names, the new ones gone), under the lock of
// that set; then the staging folder goes, with what never was published. A step whose set a run holds is
// left for that run to settle. Nothing of a folder that cannot be read or written changes.
void SettleLeftBehind(const platform::Folder& folder);

// The same in the folder at `path`, for a front end before it reads a set's info file there.
void SettleLeftBehind(const std::string& path);

} // namespace pelk
