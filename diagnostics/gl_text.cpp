#include "diagnostics/gl_text.h"

// glWindowPos2i is OpenGL 1.4, declared only with the extension prototypes.
#define GL_GLEXT_PROTOTYPES
#include <FL/gl.h>

namespace meshpanel {

namespace {

// How far calling `list` moves the raster position along x; 0 also when it cannot tell.
float advance_of(GLuint list) {
    // The current raster position and colour belong to the caller.
    glPushAttrib(GL_CURRENT_BIT);
    glWindowPos2i(0, 0);
    float before[4] = {0, 0, 0, 0}, after[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, before);
    glCallList(list);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, after);
    glPopAttrib();
    return after[0] - before[0];
}

}  // namespace

void mend_gl_font_space() {
    // gl_font() points the list base at the font's 256 glyph lists, one per character code.
    GLint base = 0;
    glGetIntegerv(GL_LIST_BASE, &base);
    if (base <= 0) return;
    const GLuint space = static_cast<GLuint>(base) + ' ';
    if (!glIsList(space) || advance_of(space) != 0) return;
    const double width = gl_width(" ");
    if (!(width > 0)) return;
    // One unset bit: a bitmap that paints nothing but, unlike an empty one, is kept.
    static const GLubyte blank[4] = {0, 0, 0, 0};
    glNewList(space, GL_COMPILE);
    glBitmap(1, 1, 0, 0, static_cast<GLfloat>(width), 0, blank);
    glEndList();
}

}  // namespace meshpanel
