// ReadInfoFile on a real file holding the input, against a model of a Windows text-mode reader built from
// the rules in split_set_files.h.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/set/split_path.h"
#include "engine/set/split_set_files.h"
#include "fuzz_check.h"
#include "input_file.h"
#include "reference_strtoul.h"

namespace {

constexpr std::size_t kLineRoom = 255;

// What a text-mode stream hands out of the raw bytes: everything before the first 0x1A, CR LF as LF.
std::string TextModeBytes(std::string_view raw)
{
    raw = raw.substr(0, raw.find('\x1A'));
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            text += raw[i];
    }
    return text;
}

// fgets with room for kLineRoom bytes: up to and including the first LF, at most kLineRoom - 1 bytes.
std::optional<std::string> TakeLine(std::string_view& text)
{
    if (text.empty())
        return std::nullopt;
    std::size_t length = std::min(text.size(), kLineRoom - 1);
    const std::size_t lineFeed = text.substr(0, length).find('\n');
    if (lineFeed != std::string_view::npos)
        length = lineFeed + 1;
    std::string line(text.substr(0, length));
    text.remove_prefix(length);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pelk::fuzz::CreateInputFile("input.PLK");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pelk::fuzz::Store(data, size);
    const pelk::InfoFileContent content = pelk::ReadInfoFile(pelk::fuzz::g_input.path);
    FUZZ_CHECK(content.result == pelk::InfoFileContent::Result::Read);

    const std::string text = TextModeBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string_view rest = text;
    std::string expectedName;
    if (std::optional<std::string> line = TakeLine(rest)) {
        line->pop_back(); // the reader drops the line's last byte, line feed or not
        expectedName = pelk::SplitPath(*line).nameWithExtension();
    }
    std::int32_t expectedCount = 0;
    if (std::optional<std::string> line = TakeLine(rest))
        expectedCount = static_cast<std::int32_t>(pelk::fuzz::ReferenceStrtoul32(*line));

    FUZZ_CHECK(content.sourceName == expectedName);
    FUZZ_CHECK(content.pieceCount == expectedCount);
    return 0;
}
