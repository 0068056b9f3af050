#pragma once

// The division form's state and rules, without widgets: the source path, the base name that follows every
// change of it, the four-item piece-size list with the user's own size, the batch option, and the division
// that the execute button runs. A front end shows this state and hands every user action to it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/divide/division.h"
#include "model/run_job.h"
#include "model/settings.h"

namespace pelk::model {

class DivisionForm {
public:
    // The list's fourth item, the user's own size.
    static constexpr int kUserSizeIndex = 3;
    // Room for the base name, as the engine reads it.
    static constexpr std::size_t kMaxBaseNameBytes = 254;

    explicit DivisionForm(settings::Store& settings);

    // Start-up and New: the fourth item shows the stored user size, and the stored SIZE is selected (none
    // when it lies outside the list). The fields and the batch option keep their values.
    void initialUpdate();

    // The file field changed (typing, browsing, a drop, the command line): the base name becomes the path's
    // name without drive, folder and extension.
    void setSourcePath(std::string path);
    const std::string& sourcePath() const { return m_sourcePath; }
    const std::string& baseName() const { return m_baseName; }

    const std::vector<std::string>& sizeItems() const { return m_sizeItems; }
    // -1: no item is selected.
    int selectedSize() const { return m_selectedSize; }
    // The user confirmed item `index`; it is stored as SIZE.
    void chooseSize(int index);
    // The user size as stored; the piece-size dialog opens with it.
    std::uint32_t storedUserSize() const;
    // The piece-size dialog was confirmed with `size`: false (nothing changes) for 0, which names no piece
    // size. Otherwise it is stored as USERSIZE and the fourth item shows it; the selection stays.
    bool setUserSize(std::uint32_t size);

    void setMakeBatch(bool makeBatch) { m_makeBatch = makeBatch; }
    bool makeBatch() const { return m_makeBatch; }

    // The checksum file NAME.sha256 beside the pieces: on unless the user turned it off, remembered.
    bool checksum() const;
    void setChecksum(bool checksum);

    // The recovery files, remembered: how many lost pieces they can rebuild, none at first.
    RecoveryAmount recovery() const;
    // The amount as its dialog shows it: "2" pieces, "12.5%", "0" for none.
    std::string recoveryText() const;
    // The dialog was confirmed with `text`: a count of pieces or a percentage as pelk-cli's --recovery
    // takes them, or 0 (or nothing) for none; blanks around it are passed over. False for anything else,
    // which changes nothing.
    bool setRecoveryText(const std::string& text);

    // The piece size the selected item stands for; the user's item reads USERSIZE now.
    std::uint32_t pieceSize() const;
    // What the execute button runs: the division of the source into the current directory under the
    // window's rules.
    DivisionRequest request() const;
    // The division's job; `replaceOtherSet` once the user agreed to replace the set of another file.
    RunJob executeJob(bool replaceOtherSet = false) const;

private:
    void setUserSizeItem(std::uint32_t size);

    settings::Store& m_settings;
    std::string m_sourcePath;
    std::string m_baseName;
    std::vector<std::string> m_sizeItems;
    int m_selectedSize = -1;
    bool m_makeBatch = false;
};

} // namespace pelk::model
