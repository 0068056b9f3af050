// The copy between two open files that every piece is written with, read at an offset of its own: both
// methods, on real files and real faults. Whatever reaches the output is the source's bytes from the
// offset, `moved` says how many, and a failure names its side and the system's errno.

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <tuple>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file_copy.h"
#include "platform/file_system.h"
#include "support/labelled_cases.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using platform::CopyOutcome;
using platform::File;
using platform::FileCopier;
using Method = FileCopier::Method;
using Stop = CopyOutcome::Stop;

constexpr std::size_t kBuffer = 4096;
constexpr std::size_t kSource = 10 * kBuffer + 17;

struct CopyCase {
    const char* label;
    const char* source;   // "source" (kSource bytes) or another path to read
    const char* output;   // a new file "out", or a device
    std::uint64_t offset; // where the copy reads the source
    std::size_t count;
    rlim_t fileSizeLimit; // 0: none
    Stop stop;
    int error;
};

const CopyCase kCases[] = {
    {"whole_from_an_offset", "source", "out", 3, 5 * kBuffer + 1, 0, Stop::Complete, 0},
    {"to_the_last_byte", "source", "out", kSource - 100, 100, 0, Stop::Complete, 0},
    {"source_ends_first", "source", "out", kSource - 100, 3 * kBuffer, 0, Stop::SourceEnded, 0},
    {"offset_past_the_end", "source", "out", kSource + 5, 10, 0, Stop::SourceEnded, 0},
    {"file_size_limit", "source", "out", 0, 8 * kBuffer, 2 * kBuffer + 5, Stop::WriteFailed, EFBIG},
    {"full_device", "source", "/dev/full", 0, 2 * kBuffer, 0, Stop::WriteFailed, ENOSPC},
    {"directory_as_source", ".", "out", 0, kBuffer, 0, Stop::ReadFailed, EISDIR},
};

using test::PrintTo;

class FileCopyTest : public test::TempDirTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(FileCopyTest, CopiesTheSourceBytesOrNamesTheFailingSide)
{
    const CopyCase& c = GetParam();
    const std::string source = test::PatternBytes(kSource, 9);
    test::WriteFile("source", source);
    for (const Method method : {Method::InKernel, Method::ThroughBuffer}) {
        SCOPED_TRACE(method == Method::InKernel ? "in the kernel" : "through the buffer");
        File from = File::OpenForReading(c.source);
        File to = File::Adopt(::open(c.output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        ASSERT_TRUE(from.isOpen() && to.isOpen());
        FileCopier copier(method, kBuffer);
        CopyOutcome outcome;
        {
            std::optional<test::FileSizeLimit> limit;
            if (c.fileSizeLimit != 0)
                limit.emplace(c.fileSizeLimit);
            outcome = copier.copyAt(from, c.offset, to, c.count);
        }
        EXPECT_EQ(std::tuple(outcome.stop, outcome.error), std::tuple(c.stop, c.error));
        EXPECT_EQ(from.offset(), 0u) << "the source's own offset moved";
        if (c.stop == Stop::Complete) {
            EXPECT_EQ(outcome.moved, c.count);
        }
        if (std::string(c.output) == "out") {
            EXPECT_EQ(to.offset(), outcome.moved);
            to.close();
            const std::string out = test::ReadFile("out");
            EXPECT_EQ(out, source.substr(std::min<std::size_t>(c.offset, kSource), out.size()));
            EXPECT_EQ(out.size(), outcome.moved);
        } else {
            // The kernel copies into no device: such an output goes through the buffer from then on.
            EXPECT_EQ(copier.method(), Method::ThroughBuffer);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileCopyTest, ::testing::ValuesIn(kCases), test::CaseLabel());

} // namespace
} // namespace pelk
