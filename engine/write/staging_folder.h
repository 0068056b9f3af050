#pragma once

// The hidden folder inside a destination where a run's files wait until the whole set is published. Its
// name follows from the set's base name, byte for byte, so the next run of that set in that folder finds
// what a killed run left there and removes it, and two sets whose names differ in letter case (which the run
// lock lets run side by side where the file system tells them apart) never share one. Nothing in it carries
// a name of the set, so nothing joins what it holds.

#include <string>
#include <string_view>
#include <vector>

#include "platform/folder.h"

namespace pelk {

class StagingFolder {
public:
    // ".pelk-" and 16 hexadecimal digits of the base name's hash: a fixed length that fits every folder.
    static std::string NameFor(std::string_view baseName);

    // Makes the staging folder of `baseName` in `destination`, emptied of what a killed run left there.
    // isOpen() is false when the destination takes no new entry (errorCode() says why).
    static StagingFolder Prepare(const platform::Folder& destination, std::string_view baseName);
    // Removes the staging folder of `baseName` in `destination` with what a killed run left in it, as
    // Prepare() would; false where there was none.
    static bool RemoveLeftBehind(const platform::Folder& destination, std::string_view baseName);

    StagingFolder() = default;
    // Removes the folder with every file in it: what was never published, and what publication replaced.
    ~StagingFolder();
    StagingFolder(StagingFolder&& other) noexcept;
    StagingFolder& operator=(StagingFolder&& other) noexcept;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    bool isOpen() const { return m_folder.isOpen(); }
    int errorCode() const { return m_error; }
    const platform::Folder& folder() const { return m_folder; }

    // Makes a folder inside this one for each of `writers` writers to make its pieces in, so that writers on
    // several processors do not all wait for one folder's lock (tmpfs: 5,100 named pieces on four threads
    // took 26 ms in four folders, 38 ms in one; even an unnamed file takes its folder's entry lock). A
    // writer whose folder cannot be made uses this one. Called once, before any writer starts.
    void makeWriterFolders(unsigned writers);
    // The folder writer `writer` (0 to writers - 1) makes its pieces in: this one without writer folders.
    const platform::Folder& writerFolder(unsigned writer) const;

    // Removes the folder now; the destructor then has nothing left to do.
    void remove();

private:
    const platform::Folder* m_destination = nullptr;
    std::string m_name;
    platform::Folder m_folder;
    std::vector<platform::Folder> m_writerFolders;
    int m_error = 0;
};

} // namespace pelk
