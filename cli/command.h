#pragma once

namespace pelk::cli {

// What pelk-cli was asked to do: the word after its name (None: no word, as for --help alone).
enum class Command { None, Divide, Recombine, Verify, Checksum, Protect, Repair };

} // namespace pelk::cli
