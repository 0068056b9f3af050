#include "staging_folder.h"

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

// Removes every file in `folder`. A folder inside it is left, and with it the staging folder: nothing this
// program makes is one, so it is something else's.
void RemoveFilesIn(const platform::Folder& folder)
{
    std::vector<std::string> names;
    folder.list([&](std::string_view name) {
        if (name != "." && name != "..")
            names.emplace_back(name);
    });
    for (const std::string& name : names)
        folder.remove(name);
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
        RemoveFilesIn(staging.m_folder);
    return staging;
}

StagingFolder::~StagingFolder()
{
    remove();
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : m_destination(std::exchange(other.m_destination, nullptr))
    , m_name(std::move(other.m_name))
    , m_folder(std::move(other.m_folder))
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
        m_error = other.m_error;
    }
    return *this;
}

void StagingFolder::remove()
{
    if (!m_folder.isOpen() || !m_destination)
        return;
    RemoveFilesIn(m_folder);
    m_folder = platform::Folder();
    m_destination->removeFolder(m_name);
    m_destination = nullptr;
}

} // namespace pelk
