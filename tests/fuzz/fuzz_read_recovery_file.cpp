// The recovery-file reader on any bytes, as a set's only recovery file: it must never read past the file,
// trust a packet whose MD5 fails, or keep what breaks the limits it promises.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz_check.h"
#include "input_file.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "recovery/recovery_reader.h"

namespace {

// Opened once and reused for every input, as only the file's content changes between runs.
pelk::platform::Folder g_folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // This comes first because it fills in g_input.folder, which the next line opens.
    pelk::fuzz::CreateInputFile("input.par2");
    g_folder = pelk::platform::Folder::Open(pelk::fuzz::g_input.folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pelk::recovery;
    pelk::fuzz::Store(data, size);
    // The reader gets a duplicate, so closing it leaves open the descriptor that Store needs for
    // the next input.
    const pelk::platform::File file = pelk::platform::File::Adopt(dup(pelk::fuzz::g_input.descriptor));
    const std::optional<MainFound> main = FindMainPacket(file);
    if (main) {
        FUZZ_CHECK(main->main.sliceSize % 4 == 0 && main->main.sliceSize > 0 &&
                   main->main.sliceSize <= kLargestSliceSize);
        FUZZ_CHECK(main->main.recoveryFiles.size() <= kMostInputSlices);
        // Encoding the parsed packet again must give the body whose MD5 is the set ID, so a field
        // lost or altered in parsing shows up here.
        FUZZ_CHECK(Md5Of(EncodeMainBody(main->main)) == main->setId);
    }

    const RecoveryData collected = ReadRecoveryFiles(g_folder, "input", 1);
    // Both readers see the same bytes and must agree on whether a main packet exists, unless the
    // second could not read the file.
    FUZZ_CHECK(collected.unreadable || collected.setId.has_value() == main.has_value());
    for (const RecoverySliceRef& slice : collected.recoverySlices) {
        // A slice's data must end within the input, since its offset is used later without the
        // packet around it.
        FUZZ_CHECK(slice.dataOffset + collected.sliceSize <= size);
        FUZZ_CHECK(slice.exponent < kMostRecoverySlices);
    }
    for (const DescribedFile& described : collected.described) {
        // A file can be listed by its ID alone, so the description is optional.
        if (described.description) {
            FUZZ_CHECK(described.description->id == described.id);
            FUZZ_CHECK(!described.description->name.empty() &&
                       described.description->name.size() <= kLargestFileName);
        }
    }
    return 0;
}
