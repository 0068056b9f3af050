#include "command_target.h"

namespace pelk {

bool CommandTarget::OnCmdMsg(int id)
{
    const auto it = m_commands.find(id);
    if (it == m_commands.end())
        return false;
    // The handler may replace the table's entry; run a copy.
    const auto handler = it->second;
    handler();
    return true;
}

bool CommandTarget::OnUpdateCmdUI(int id, CommandUI& ui) const
{
    const auto it = m_updates.find(id);
    if (it == m_updates.end())
        return false;
    it->second(ui);
    return true;
}

} // namespace pelk
