#include "engine/write/staging_folder.h"

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace pelk {
namespace {

std::uint64_t NameHash(std::string_view baseName)
{
    // FNV-1a: stable across builds and machines, which a staging folder left by one build needs.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : baseName) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

// The writer folders' names: "w" and the writer's number, never a name the staging folder's files have.
std::string WriterFolderName(unsigned writer)
{
    return "w" + std::to_string(writer);
}

bool IsWriterFolderName(std::string_view name)
{
    return name.size() > 1 && name.size() <= 4 && name[0] == 'w' &&
           name.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

// Removes every file in `folder`, and the writer folders with the files in them. Any other folder inside it
// is left, and with it the staging folder: this program makes no other, so it is something else's.
void RemoveFilesIn(const platform::Folder& folder, bool withWriterFolders)
{
    std::vector<std::string> names;
    folder.list([&](std::string_view name) {
        if (name != "." && name != "..")
            names.emplace_back(name);
    });
    for (const std::string& name : names) {
        if (withWriterFolders && IsWriterFolderName(name)) {
            if (platform::Folder writerFolder = folder.openFolder(name, false); writerFolder.isOpen()) {
                RemoveFilesIn(writerFolder, false);
                writerFolder = platform::Folder(); // closed first: Windows keeps a folder held open
                folder.removeFolder(name);
                continue;
            }
        }
        folder.remove(name);
    }
}

} // namespace

std::string StagingFolder::NameFor(std::string_view baseName)
{
    char name[32];
    std::snprintf(name, sizeof name, ".pelk-%016llx", static_cast<unsigned long long>(NameHash(baseName)));
    return name;
}

StagingFolder StagingFolder::Prepare(const platform::Folder& destination, std::string_view baseName)
{
    StagingFolder staging;
    staging.m_destination = &destination;
    staging.m_name = NameFor(baseName);
    staging.m_folder = destination.openFolder(staging.m_name, true);
    staging.m_error = staging.m_folder.errorCode();
    if (staging.m_folder.isOpen())
        RemoveFilesIn(staging.m_folder, true);
    return staging;
}

bool StagingFolder::RemoveLeftBehind(const platform::Folder& destination, std::string_view baseName)
{
    StagingFolder left;
    left.m_name = NameFor(baseName);
    left.m_folder = destination.openFolder(left.m_name, false);
    if (!left.m_folder.isOpen())
        return false;
    left.m_destination = &destination;
    left.remove();
    return true;
}

StagingFolder::~StagingFolder()
{
    remove();
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : m_destination(std::exchange(other.m_destination, nullptr))
    , m_name(std::move(other.m_name))
    , m_folder(std::move(other.m_folder))
    , m_writerFolders(std::move(other.m_writerFolders))
    , m_error(other.m_error)
{
}

StagingFolder& StagingFolder::operator=(StagingFolder&& other) noexcept
{
    if (this != &other) {
        remove();
        m_destination = std::exchange(other.m_destination, nullptr);
        m_name = std::move(other.m_name);
        m_folder = std::move(other.m_folder);
        m_writerFolders = std::move(other.m_writerFolders);
        m_error = other.m_error;
    }
    return *this;
}

void StagingFolder::makeWriterFolders(unsigned writers)
{
    m_writerFolders.reserve(writers);
    for (unsigned writer = 0; writer < writers; ++writer)
        m_writerFolders.push_back(m_folder.openFolder(WriterFolderName(writer), true));
}

const platform::Folder& StagingFolder::writerFolder(unsigned writer) const
{
    if (writer < m_writerFolders.size() && m_writerFolders[writer].isOpen())
        return m_writerFolders[writer];
    return m_folder;
}

void StagingFolder::remove()
{
    if (!m_folder.isOpen() || !m_destination)
        return;
    m_writerFolders.clear();
    RemoveFilesIn(m_folder, true);
    m_folder = platform::Folder();
    m_destination->removeFolder(m_name);
    m_destination = nullptr;
}

} // namespace pelk
