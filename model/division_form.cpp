/*
 * Keeps what the division form shows and turns it into a division. The size selection, the user's
 * size, the checksum choice and the recovery amount are written to the settings store, while the
 * source path, base name and batch option live only in this object. request() gathers both kinds,
 * reading the stored ones at that moment, and executeJob() wraps the result as a job.
 */
#include "model/division_form.h"

#include "cli/command_line.h"
#include "engine/set/size_words.h"
#include "engine/set/split_path.h"
#include "model/field_text.h"
#include "res/strings.h"

namespace pelk::model {

DivisionForm::DivisionForm(settings::Store& settings) : m_settings(settings), m_sizeItems(res::InitialSizeItems())
{
    // The user's item follows the fixed sizes, so its index must equal their count; pieceSize()
    // uses every lower index to look up a fixed size.
    static_assert(kUserSizeIndex == static_cast<int>(kWindowListSizeCount));
}

void DivisionForm::initialUpdate()
{
    // The user's item goes in first because the stored index is checked against the list's length:
    // with four items 3 is kept, while 4 or -2 becomes -1.
    setUserSizeItem(storedUserSize());
    const int index = m_settings.readInt(settings::kSize, settings::kDefaultSize);
    m_selectedSize = index >= 0 && index < static_cast<int>(m_sizeItems.size()) ? index : -1;
}

void DivisionForm::setSourcePath(std::string path)
{
    m_sourcePath = std::move(path);
    m_baseName = SplitPath(m_sourcePath).name;
}

void DivisionForm::chooseSize(int index)
{
    m_selectedSize = index;
    m_settings.writeInt(settings::kSize, index);
}

std::uint32_t DivisionForm::storedUserSize() const
{
    return m_settings.readUInt(settings::kUserSize, settings::kDefaultUserSize);
}

bool DivisionForm::setUserSize(std::uint32_t size)
{
    if (size == 0)
        return false;
    m_settings.writeUInt(settings::kUserSize, size);
    setUserSizeItem(size);
    return true;
}

void DivisionForm::setUserSizeItem(std::uint32_t size)
{
    // Cutting the list back to three items first makes the new size replace the earlier one
    // instead of adding a fifth item.
    m_sizeItems.resize(kUserSizeIndex);
    m_sizeItems.push_back(std::to_string(size));
}

bool DivisionForm::checksum() const
{
    return m_settings.readInt(settings::kChecksum, settings::kDefaultChecksum) != 0;
}

void DivisionForm::setChecksum(bool checksum)
{
    m_settings.writeInt(settings::kChecksum, checksum ? 1 : 0);
}

RecoveryAmount DivisionForm::recovery() const
{
    RecoveryAmount amount;
    const std::uint32_t percent = m_settings.readUInt(settings::kRecoveryPercent, settings::kDefaultRecoveryPercent);
    // A percentage from 1 to 100000 thousandths, that is 0.001% to 100%, takes precedence;
    // otherwise the piece count is read.
    if (percent != 0 && percent <= 100000) {
        amount.thousandthsOfPercent = percent;
        return amount;
    }
    const std::uint32_t pieces = m_settings.readUInt(settings::kRecoveryPieces, settings::kDefaultRecoveryPieces);
    amount.pieces = pieces <= 2147483647U ? pieces : 0; // a stored count beyond any set's means none
    return amount;
}

std::string DivisionForm::recoveryText() const
{
    const RecoveryAmount amount = recovery();
    if (!amount.thousandthsOfPercent)
        return std::to_string(amount.pieces);
    std::string text = std::to_string(*amount.thousandthsOfPercent / 1000);
    // Adding 1000 keeps the fraction's leading zeros: 12050 leaves 50, which becomes "1050", then
    // "050", and is trimmed to "05", so the text is "12.05%".
    std::string fraction = std::to_string(1000 + *amount.thousandthsOfPercent % 1000).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        text += "." + fraction;
    return text + "%";
}

bool DivisionForm::setRecoveryText(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    const std::string amountText =
        first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    RecoveryAmount amount;
    // Empty text and zeros alone, such as "000", skip the parser and keep the default amount.
    if (!amountText.empty() && amountText.find_first_not_of('0') != std::string::npos) {
        const std::optional<RecoveryAmount> parsed = cli::ParseRecoveryAmount(amountText);
        if (!parsed)
            return false;
        amount = *parsed;
    }
    // Both values are written each time: a count sets the percentage to 0, or recovery() would go
    // on preferring the older percentage.
    m_settings.writeUInt(settings::kRecoveryPieces, amount.pieces);
    m_settings.writeUInt(settings::kRecoveryPercent, amount.thousandthsOfPercent.value_or(0));
    return true;
}

std::uint32_t DivisionForm::pieceSize() const
{
    if (m_selectedSize >= 0 && m_selectedSize < kUserSizeIndex)
        return WindowListSize(static_cast<std::size_t>(m_selectedSize));
    if (m_selectedSize == kUserSizeIndex)
        return storedUserSize();
    // Only a stored SIZE outside the list leaves it without a selection: divide as SIZE's default would.
    return WindowListSize(static_cast<std::size_t>(settings::kDefaultSize));
}

DivisionRequest DivisionForm::request() const
{
    DivisionRequest request;
    request.sourcePath = m_sourcePath;
    // Only the request gets the shortened name; the form keeps the whole one.
    request.baseName = LimitBytes(m_baseName, kMaxBaseNameBytes);
    request.pieceSize = pieceSize();
    request.makeBatch = m_makeBatch;
    request.checksum = checksum();
    request.recovery = recovery();
    return request; // into the current directory, under the window's rules: the request's defaults
}

RunJob DivisionForm::executeJob(bool replaceOtherSet) const
{
    DivisionRequest division = request();
    division.replaceOtherSet = replaceOtherSet;
    // The job holds its own copy of the request, so later changes to the form do not reach it.
    return [division](const DisplaySinks& sinks) { return Divide(division, sinks); };
}

} // namespace pelk::model
