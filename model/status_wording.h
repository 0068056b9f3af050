#pragma once

// How the window words a run's messages on its status line. The engine names a missing piece by its name
// alone; the window's user may have named the set from anywhere, so the message also says which folder
// was looked in.

#include <string>

#include "engine/messages/status_messages.h"

namespace pelk::model {

class FolderWording final : public MessageSink {
public:
    // `line` shows the texts; `folder` is where the run looks its pieces up.
    FolderWording(StatusSink& line, std::string folder);

    void showStatus(const std::string& text) override;
    void showMessage(MessageId id, std::string_view insert) override;

private:
    StatusSink& m_line;
    std::string m_folder; // absolute, ending in a separator
};

} // namespace pelk::model
