// The message handler in force, for the tests that check how handlers are set and
// restored. Not installed (no detail folder is): a program keeps the handler that
// set_message_handler returns instead.
#pragma once

#include "holder/export.h"

#include "holder/messages.h"

// Exported from a shared library only where the tests are built (see meshpanel_library).
#ifdef MESHPANEL_TEST_SEAMS
#define MESHPANEL_HOLDER_SEAM MESHPANEL_HOLDER_EXPORT
#else
#define MESHPANEL_HOLDER_SEAM
#endif

namespace meshpanel {

// The handler in force now (null when silenced).
MESHPANEL_HOLDER_SEAM
message_handler current_message_handler();

}  // namespace meshpanel
