#include "engine/write/staging_folder.h"

#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "platform/pending_file.h"

namespace pelk {
namespace {

constexpr std::string_view kPrefix = ".pelk-";
constexpr std::size_t kDigits = 16;
// A base name is one entry's name: a record longer than any cannot be one.
constexpr std::size_t kLongestSetRecord = 1024;

std::string RandomName()
{
    std::random_device random; // the system's source: no other process can foresee it
    const auto bits = (static_cast<unsigned long long>(random()) << 32) ^ random();
    char name[32];
    std::snprintf(name, sizeof name, ".pelk-%016llx", bits);
    return name;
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

std::vector<std::string> EntriesOf(const platform::Folder& folder)
{
    std::vector<std::string> names;
    folder.list([&](std::string_view name) {
        if (name != "." && name != "..")
            names.emplace_back(name);
    });
    return names;
}

// Removes every file in `folder`, and the writer folders with the files in them. Any other folder inside it
// is left, and with it the staging folder: this program makes no other, so it is something else's.
void RemoveFilesIn(const platform::Folder& folder, bool withWriterFolders)
{
    for (const std::string& name : EntriesOf(folder)) {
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

// The record of the set: its base name, the file's whole content. Not flushed: a staging folder whose
// record a crash lost has no step under way either (that one is flushed), and goes whole.
bool WriteSetRecord(const platform::Folder& folder, std::string_view baseName)
{
    platform::PendingFile file = platform::PendingFile::CreateNamed(folder, StagingFolder::kSetRecordName, 0600);
    if (!file.isOpen())
        return false;
    const bool written = file.file().writeFully(baseName.data(), baseName.size()).bytes == baseName.size();
    file.keepHiddenName();
    return written;
}

std::string ReadSetRecord(const platform::Folder& folder)
{
    platform::File file = folder.openForReading(StagingFolder::kSetRecordName);
    const std::optional<platform::FileInfo> opened = file.isOpen() ? file.status() : std::nullopt;
    if (!opened || !opened->isRegular || opened->size == 0 || opened->size > kLongestSetRecord)
        return {};
    std::string name(opened->size, '\0');
    if (file.readFully(name.data(), name.size()).bytes != name.size())
        return {};
    return name;
}

} // namespace

bool StagingFolder::IsStagingName(std::string_view name)
{
    return name.size() == kPrefix.size() + kDigits && name.substr(0, kPrefix.size()) == kPrefix &&
           name.find_first_not_of("0123456789abcdef", kPrefix.size()) == std::string_view::npos;
}

StagingFolder StagingFolder::Prepare(const platform::Folder& destination, std::string_view baseName)
{
    StagingFolder staging;
    // A name taken (by chance, or by someone who made many) is another's: this run tries another. Locked
    // before it is made, so that no other run ever sees it unlocked and takes it for a killed run's.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name = RandomName();
        staging.m_lock = platform::RunLock::Acquire(destination, name);
        staging.m_error = destination.makeFolder(name);
        if (staging.m_error == EEXIST)
            continue;
        if (staging.m_error != 0)
            return staging;
        staging.m_name = std::move(name);
        break;
    }
    if (staging.m_name.empty())
        return staging;
    platform::Folder folder = destination.openFolder(staging.m_name, false);
    // Swapped for another's between the two calls (a folder others may write, not sticky): never used.
    if (!folder.isOpen() || !folder.isTrustedIn(destination) || !WriteSetRecord(folder, baseName)) {
        staging.m_error = folder.isOpen() ? (folder.isTrustedIn(destination) ? EIO : EPERM) : folder.errorCode();
        if (folder.isTrustedIn(destination))
            RemoveFilesIn(folder, false);
        destination.removeFolder(staging.m_name);
        return staging;
    }
    staging.m_destination = &destination;
    staging.m_folder = std::move(folder);
    staging.m_setName = std::string(baseName);
    return staging;
}

StagingFolder StagingFolder::TakeOver(const platform::Folder& destination, const std::string& name)
{
    StagingFolder left;
    left.m_lock = platform::RunLock::Acquire(destination, name);
    if (left.m_lock.state() != platform::RunLock::State::Held)
        return left; // in use, or no way to know it is not
    platform::Folder folder = destination.openFolder(name, false);
    if (!folder.isOpen() || !folder.isTrustedIn(destination))
        return left;
    left.m_destination = &destination;
    left.m_name = name;
    left.m_setName = ReadSetRecord(folder);
    left.m_folder = std::move(folder);
    return left;
}

StagingFolder::~StagingFolder()
{
    remove();
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : m_destination(std::exchange(other.m_destination, nullptr))
    , m_name(std::move(other.m_name))
    , m_setName(std::move(other.m_setName))
    , m_folder(std::move(other.m_folder))
    , m_lock(std::move(other.m_lock))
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
        m_setName = std::move(other.m_setName);
        m_folder = std::move(other.m_folder);
        m_lock = std::move(other.m_lock);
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

std::vector<platform::Folder> StagingFolder::openWriterFolders() const
{
    std::vector<platform::Folder> folders;
    for (const std::string& name : EntriesOf(m_folder)) {
        if (IsWriterFolderName(name)) {
            if (platform::Folder folder = m_folder.openFolder(name, false); folder.isOpen())
                folders.push_back(std::move(folder));
        }
    }
    return folders;
}

void StagingFolder::leave()
{
    m_writerFolders.clear();
    m_folder = platform::Folder();
    m_destination = nullptr;
    m_lock = platform::RunLock();
}

void StagingFolder::remove()
{
    if (!m_folder.isOpen() || !m_destination)
        return;
    m_writerFolders.clear();
    // The step's record first: once it is gone nothing counts on the rest.
    m_folder.remove(kStepRecordName);
    RemoveFilesIn(m_folder, true);
    m_folder = platform::Folder();
    m_destination->removeFolder(m_name);
    m_destination = nullptr;
    m_lock = platform::RunLock(); // let go only once the folder is gone
}

} // namespace pelk
