#pragma once

// The SHA-256 digest of bytes in one call, by the fastest implementation this machine has: what the tests
// compare a run's digests with.

#include <string_view>

#include "engine/digest/sha256.h"

namespace pelk::test {

inline Sha256Digest Sha256Of(std::string_view bytes)
{
    Sha256 sha;
    sha.update(bytes);
    return sha.finish();
}

} // namespace pelk::test
