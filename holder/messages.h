/// @file
/// Where the toolkit's diagnostic lines go. They report geometry that could not be built as
/// asked ("intersection failed: ...", "trapped in loop: ..."), where the line is drawn all the
/// same, and what was refused and is not drawn: vertices a holder or a triangle batch would
/// not take, and a polyline of more points than an int holds.
/// @ingroup public_api
#pragma once

#include "holder/export.h"

namespace meshpanel {

/// Receives one message, without a trailing newline. It may be called from any thread that
/// draws, so a handler that keeps state must guard it.
using message_handler = void (*)(const char* text);

/// Writes the line to standard output, as puts does.
MESHPANEL_HOLDER_EXPORT
void print_message_line(const char* text);

/// Sets the handler for every thread and returns the one it replaces. The default is
/// print_message_line; null silences the messages.
MESHPANEL_HOLDER_EXPORT
message_handler set_message_handler(message_handler handler);

/// Hands text to the handler in force, if any.
MESHPANEL_HOLDER_EXPORT
void report_message(const char* text);

/// printf-style formatting into a bounded buffer, then report_message. Longer messages are
/// cut at 255 characters.
MESHPANEL_HOLDER_EXPORT
void report_messagef(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace meshpanel
