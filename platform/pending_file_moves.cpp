// What moving a pending file means is the same on every system: the entry and the file go with it.

#include "platform/pending_file.h"

#include <utility>

namespace pelk::platform {

PendingFile::PendingFile(PendingFile&& other) noexcept
    : m_folder(other.m_folder)
    , m_file(std::move(other.m_file))
    , m_way(other.m_way)
    , m_hiddenName(std::move(other.m_hiddenName))
    , m_published(other.m_published)
    , m_error(other.m_error)
{
    other.m_hiddenName.clear();
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept
{
    if (this != &other) {
        discard();
        m_folder = other.m_folder;
        m_file = std::move(other.m_file);
        m_way = other.m_way;
        m_hiddenName = std::exchange(other.m_hiddenName, {});
        m_published = other.m_published;
        m_error = other.m_error;
    }
    return *this;
}

} // namespace pelk::platform
