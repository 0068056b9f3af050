#include "model/division_form.h"

#include "engine/set/size_words.h"
#include "engine/set/split_path.h"
#include "model/field_text.h"
#include "res/strings.h"

namespace pelk::model {

DivisionForm::DivisionForm(settings::Store& settings) : m_settings(settings), m_sizeItems(res::InitialSizeItems())
{
    static_assert(kUserSizeIndex == static_cast<int>(kWindowListSizeCount));
}

void DivisionForm::initialUpdate()
{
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
    m_sizeItems.resize(kUserSizeIndex);
    m_sizeItems.push_back(std::to_string(size));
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
    request.baseName = LimitBytes(m_baseName, kMaxBaseNameBytes);
    request.pieceSize = pieceSize();
    request.makeBatch = m_makeBatch;
    return request; // into the current directory, under the window's rules: the request's defaults
}

RunJob DivisionForm::executeJob() const
{
    return [request = request()](const DisplaySinks& sinks) { return Divide(request, sinks); };
}

} // namespace pelk::model
