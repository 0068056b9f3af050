/*
 * Holds the rules of the main window that need no widgets. The current mode decides which commands
 * are enabled, a command line or a drop is reduced to the path a form's field takes, and the
 * window position goes through the settings store.
 */
#include "model/window.h"

#include <filesystem>
#include <system_error>

#include "engine/set/split_path.h"

namespace pelk::model {

void EnterFolderOf(const std::string& chosenPath)
{
    const std::filesystem::path folder = std::filesystem::path(chosenPath).parent_path();
    std::error_code ignored; // a folder that cannot be entered leaves the current directory as it was
    if (!folder.empty())
        std::filesystem::current_path(folder, ignored);
}

// The division form shares this store, which is held by reference and must outlive the window.
Window::Window(settings::Store& settings) : m_settings(settings), m_division(settings) {}

CommandState Window::modeCommandState(Mode mode) const
{
    const bool shown = m_mode == mode;
    return {!shown, shown};
}

CommandState Window::setCommandState() const
{
    return {m_mode == Mode::Joining && !m_join.infoPath().empty(), false};
}

void Window::switchMode()
{
    m_mode = m_mode == Mode::Dividing ? Mode::Joining : Mode::Dividing;
}

HandOff Window::TakeCommandLine(std::string tail)
{
    // The size test keeps a lone quote from counting as both ends; a tail of just two quotes
    // becomes the empty path.
    if (tail.size() >= 2 && tail.front() == '"' && tail.back() == '"')
        tail = tail.substr(1, tail.size() - 2);
    // Tested after the quotes are off, since a closing quote would hide the extension.
    if (HasInfoFileExtension(tail))
        return {Mode::Joining, std::move(tail), true};
    return {Mode::Dividing, std::move(tail), false};
}

std::optional<std::string> Window::DroppedPath(const std::vector<std::string>& paths)
{
    if (paths.size() != 1 || paths.front().empty())
        return std::nullopt;
    return paths.front();
}

Position Window::storedPosition() const
{
    return {m_settings.readInt(settings::kX, settings::kDefaultX), m_settings.readInt(settings::kY, settings::kDefaultY)};
}

void Window::storePosition(Position position, bool minimised)
{
    if (minimised)
        return;
    m_settings.writeInt(settings::kX, position.x);
    m_settings.writeInt(settings::kY, position.y);
}

} // namespace pelk::model
