/*
 * Creates and completes piece files; both steps compare n with unnamedUpTo, so the pieces created
 * under a name are the ones closed here.
 */
#include "engine/write/piece_writer.h"


namespace pelk {
platform::PendingFile PieceWriter::CreatePieceFile(const StagingFolder& staging, const Layout& layout, std::int64_t n,
                                                   unsigned writer)
{
    if (n > layout.unnamedUpTo)
        return platform::PendingFile::CreateNamed(staging.writerFolder(writer), StagedName(n), layout.permissions);
    return platform::PendingFile::Create(staging.writerFolder(writer), layout.permissions);
}

int PieceWriter::FinishPieceFile(platform::PendingFile& file, const Layout& layout, std::int64_t n)
{
    // Times are set first, while the descriptor is still open; an unnamed piece keeps its
    // descriptor afterwards.
    file.file().setTimes(layout.times); // a piece that keeps the system's times is still a sound piece
    if (n <= layout.unnamedUpTo)
        return 0;
    return file.file().close().error;
}

} // namespace pelk
