#pragma once

// What a command runs: one engine call with the values of a form, reporting through the sinks it is given,
// returning the message it ended with. A front end runs it on a thread of its own (model/background_run.h).

#include <functional>

#include "engine/messages/display_sinks.h"
#include "engine/messages/status_messages.h"

namespace pelk::model {

using RunJob = std::function<MessageId(const DisplaySinks&)>;

} // namespace pelk::model
