// ParseUnsigned32 against strtoul as a 32-bit C library has it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/set/split_set_files.h"
#include "fuzz_check.h"
#include "reference_strtoul.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(pelk::ParseUnsigned32(text) == pelk::fuzz::ReferenceStrtoul32(text));
    return 0;
}
