// FLTK's OpenGL text where the driver loses the space glyph.
#pragma once

#include "diagnostics/export.h"

namespace meshpanel {

// Call right after gl_font(), with the context current. FLTK builds its GL font from X
// bitmaps with glXUseXFont; Mesa refuses the empty bitmap of the space glyph, so that
// glyph's display list is left empty, does not advance, and "dual knife cut" is drawn as
// "dualknifecut". When the current font's space glyph moves the raster position by
// nothing, this compiles it again as a blank glyph as wide as the font's space
// (gl_width(" ")). It does nothing when the glyph works or no font is set up.
MESHPANEL_DIAGNOSTICS_EXPORT
void mend_gl_font_space();

}  // namespace meshpanel
