#include "model/status_wording.h"

#include <filesystem>
#include <system_error>

namespace pelk::model {
namespace {

// `folder` as a path from the root, so the message says where even for a set named relative to the
// current directory; the folder as given when that cannot be told.
std::string AbsoluteFolder(const std::string& folder)
{
    // A folder from the root is named as given, ".." and links included; one relative to the current
    // directory is named from the root, its "." and ".." steps taken as written.
    std::string absolute = folder;
    if (std::filesystem::path(folder).is_relative()) {
        std::error_code error;
        const std::filesystem::path current = std::filesystem::current_path(error);
        if (!error)
            absolute = (current / folder).lexically_normal().string();
    }
    if (absolute.empty() || (absolute.back() != '/' && absolute.back() != '\\'))
        absolute += std::filesystem::path::preferred_separator;
    return absolute;
}

} // namespace

FolderWording::FolderWording(StatusSink& line, std::string folder)
    : m_line(line), m_folder(AbsoluteFolder(folder))
{
}

void FolderWording::showStatus(const std::string& text)
{
    m_line.showStatus(text);
}

void FolderWording::showMessage(MessageId id, std::string_view insert)
{
    if (id == MessageId::IDS_MISSINGPIECE) {
        m_line.showStatus(FormatStatusMessage(id, m_folder + std::string(insert)));
        return;
    }
    m_line.showStatus(FormatStatusMessage(id, insert));
}

} // namespace pelk::model
