// The message handler in force, for the tests that check how handlers are set and
// restored. Not installed (no detail folder is): a program keeps the handler that
// set_message_handler returns instead.
#pragma once

#include "holder/messages.h"

namespace meshpanel {

// The handler in force now (null when silenced).
message_handler current_message_handler();

}  // namespace meshpanel
