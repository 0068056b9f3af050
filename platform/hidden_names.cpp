/*
 * Turns a 64-bit number into a hidden file name; the number comes from a random generator or from
 * a hash of the final name, so the second kind repeats for the same input.
 */
#include "hidden_names.h"

#include <cstdint>
#include <cstdio>
#include <random>

namespace pelk::platform {
namespace {

std::string HiddenNameOf(std::uint64_t number)
{
    // Six characters, 16 digits and five more: 27, and the closing NUL.
    char name[40];
    std::snprintf(name, sizeof name, ".pelk-%016llx.part", static_cast<unsigned long long>(number));
    return name;
}

} // namespace

std::string HiddenName()
{
    // Each thread draws from a generator of its own.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    return HiddenNameOf(generator());
}

std::string HiddenNameFor(std::string_view finalName, LetterCase letterCase)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (char c : finalName) {
        if (letterCase == LetterCase::Folded && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    return HiddenNameOf(hash);
}

} // namespace pelk::platform
