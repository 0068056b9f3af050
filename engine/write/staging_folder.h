#pragma once

// The hidden folder inside a destination where a run's files wait until the whole set is published. Each
// run makes its own, under a name nobody can guess (".pelk-" and 16 random hexadecimal digits), so that no
// other user can have one ready under it, and no two runs, of one set or of two, ever share one. Made by
// this run (never one found under the name), checked on its descriptor to be this user's, 0700 so that
// nobody else can enter it. It holds the run lock of its own name for as long as the run has it open, and a
// record of the set it is for (its base name), so that a later run in that folder knows one whose lock
// nobody holds for what a killed run left, and which set to settle before removing it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder.h"
#include "platform/run_lock.h"

namespace pelk {

class StagingFolder {
public:
    // The record of the set a staging folder is for, and the record of a publication's step in it.
    static constexpr const char* kSetRecordName = "set";
    static constexpr const char* kStepRecordName = "step";

    // Whether `name` is a staging folder's name: ".pelk-" and 16 hexadecimal digits.
    static bool IsStagingName(std::string_view name);

    // Makes a staging folder for the set `baseName` in `destination`. isOpen() is false when the
    // destination takes no new folder (errorCode() says why).
    static StagingFolder Prepare(const platform::Folder& destination, std::string_view baseName);

    // What a killed run left under `name` in `destination`: taken over (its lock held, so no run that
    // still has it open is disturbed) when it is this user's and nobody holds it; isOpen() false otherwise.
    // setName() gives the set it was for, where its record says.
    static StagingFolder TakeOver(const platform::Folder& destination, const std::string& name);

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
    const std::string& name() const { return m_name; }
    // The base name of the set it is for; empty where its record is missing or cannot be read.
    const std::string& setName() const { return m_setName; }

    // Makes a folder inside this one for each of `writers` writers to make its pieces in, so that writers on
    // several processors do not all wait for one folder's lock (tmpfs: 5,100 named pieces on four threads
    // took 26 ms in four folders, 38 ms in one; even an unnamed file takes its folder's entry lock). A
    // writer whose folder cannot be made uses this one. Called once, before any writer starts.
    void makeWriterFolders(unsigned writers);
    // The folder writer `writer` (0 to writers - 1) makes its pieces in: this one without writer folders.
    const platform::Folder& writerFolder(unsigned writer) const;
    // Every writer folder inside the folder, made by this run or by the killed one taken over.
    std::vector<platform::Folder> openWriterFolders() const;

    // Removes the folder now; the destructor then has nothing left to do.
    void remove();
    // Lets go of the folder without removing it, for the run that holds its set to settle.
    void leave();

private:
    const platform::Folder* m_destination = nullptr;
    std::string m_name;
    std::string m_setName;
    platform::Folder m_folder;
    platform::RunLock m_lock; // of m_name: this folder is in use
    std::vector<platform::Folder> m_writerFolders;
    int m_error = 0;
};

} // namespace pelk
