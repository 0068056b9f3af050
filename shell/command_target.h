#pragma once

// Commands by id. Each target keeps a table of the commands it handles and of the state queries it answers;
// the main frame offers a command to the visible form, the document, itself and the application, in that
// order, and drops it when its state query disables it.

#include <functional>
#include <unordered_map>

namespace pelk {

// What a state query says about a command: whether it may run, and whether its menu item is checked.
struct CommandUI {
    bool enabled = true;
    bool checked = false;
};

class CommandTarget {
public:
    CommandTarget() = default;
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;
    virtual ~CommandTarget() = default;

    bool HandlesCommand(int id) const { return m_commands.contains(id); }
    // Runs the handler of `id`; false when this target has none.
    bool OnCmdMsg(int id);
    // Answers the state query of `id` into `ui`; false when this target has no query for it.
    bool OnUpdateCmdUI(int id, CommandUI& ui) const;

protected:
    void MapCommand(int id, std::function<void()> handler) { m_commands[id] = std::move(handler); }
    void MapUpdate(int id, std::function<void(CommandUI&)> query) { m_updates[id] = std::move(query); }

private:
    std::unordered_map<int, std::function<void()>> m_commands;
    std::unordered_map<int, std::function<void(CommandUI&)>> m_updates;
};

} // namespace pelk
