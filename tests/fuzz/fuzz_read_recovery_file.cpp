// The recovery-file reader on any bytes: it must never read past the file, trust a packet whose MD5 fails,
// or keep what breaks the limits it promises.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

#include "fuzz_check.h"
#include "platform/file_system.h"
#include "recovery/recovery_reader.h"

namespace {

// One anonymous in-memory file, created once before the first input, is rewritten with each
// input's bytes and handed to the reader as a file. The main packet is looked for first, and an
// input without one ends there. Its set id, slice size and file ids then seed the collection of
// the other packets, whose results are checked against the limits and the input's size.
int g_descriptor = -1;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_descriptor = memfd_create("recovery-file", MFD_CLOEXEC);
    if (g_descriptor < 0) {
        std::perror("memfd_create");
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pelk::recovery;
    // Truncating to zero first drops the tail that a longer previous input would leave behind a
    // shorter one.
    if (ftruncate(g_descriptor, 0) != 0 || pwrite(g_descriptor, data, size, 0) != static_cast<ssize_t>(size))
        std::exit(1);
    // The File gets a duplicate, so the shared descriptor stays open for the next input whatever
    // becomes of the copy.
    const pelk::platform::File file = pelk::platform::File::Adopt(dup(g_descriptor));
    const std::optional<MainFound> main = FindMainPacket(file);
    if (!main)
        return 0;
    FUZZ_CHECK(main->main.sliceSize % 4 == 0 && main->main.sliceSize > 0 && main->main.sliceSize <= kLargestSliceSize);
    FUZZ_CHECK(main->main.recoveryFiles.size() <= kMostInputSlices);
    // Encoding the parsed body again must reproduce the set id, so a field lost or altered in
    // parsing shows here.
    FUZZ_CHECK(Md5Of(EncodeMainBody(main->main)) == main->setId);

    RecoveryData collected;
    collected.setId = main->setId;
    collected.sliceSize = main->main.sliceSize;
    for (const FileId& id : main->main.recoveryFiles)
        collected.described.push_back({id, std::nullopt, std::nullopt});
    CollectPackets(file, 0, collected);
    for (const RecoverySliceRef& slice : collected.recoverySlices) {
        FUZZ_CHECK(slice.dataOffset + collected.sliceSize <= size);
        FUZZ_CHECK(slice.exponent < kMostRecoverySlices);
    }
    for (const DescribedFile& described : collected.described) {
        if (described.description) {
            FUZZ_CHECK(described.description->id == described.id);
            FUZZ_CHECK(!described.description->name.empty() &&
                       described.description->name.size() <= kLargestFileName);
        }
    }
    return 0;
}
