#pragma once

#include <optional>

namespace pelk {

struct LockKeyState {
    bool kana = false;
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// The keyboard's lock indicators, read from the X server; nothing where they cannot be read (another
// platform, or no display as under the offscreen platform).
std::optional<LockKeyState> ReadLockKeys();

} // namespace pelk
