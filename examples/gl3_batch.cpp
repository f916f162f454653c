// A triangle batch drawn by core-profile OpenGL 3.3: one vertex buffer with the batch's
// positions and colours, one index buffer, a shader pair that maps window pixels (y down)
// to clip space and passes the colour on, straight alpha blended as the fixed-function path
// blends. libepoxy resolves the GL 3 entry points.
//   gl3_batch [--rgba8] [--single-coverage]               shows the window
//   gl3_batch [--rgba8] [--single-coverage] --shot FILE   draws once, writes the pixels as a
//                                                         binary PPM, exits
// The float colours give the fixed-function image; --rgba8 uploads the 8-bit ones, half the
// bytes, each vertex colour then rounded by up to half a step. --single-coverage draws the
// batch as draw_single_coverage (holder/single_coverage.h) does, each pixel blended once with
// the largest alpha the batch gives it: three passes over the same buffers, into a colour
// buffer with an alpha channel.
#include <epoxy/gl.h>

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "examples/gl3_batch_scene.h"

using namespace meshpanel;

namespace {

const char* const vertex_shader = R"(#version 330 core
uniform vec2 scale;  // 2 / width, -2 / height
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
out vec4 v_color;
void main() {
    gl_Position = vec4(position * scale + vec2(-1.0, 1.0), 0.0, 1.0);
    v_color = color;
})";

const char* const fragment_shader = R"(#version 330 core
in vec4 v_color;
out vec4 frag_color;
void main() { frag_color = v_color; })";

// One vertex as uploaded: 24 bytes with float colours, 12 with 8-bit ones.
template <class Channel>
struct packed_vertex {
    float x, y;
    Channel rgba[4];
};

GLenum gl_type(float) { return GL_FLOAT; }
GLenum gl_type(std::uint8_t) { return GL_UNSIGNED_BYTE; }
const float* batch_colors(const triangle_batch& batch, float) { return batch.colors(); }
const std::uint8_t* batch_colors(const triangle_batch& batch, std::uint8_t) { return batch.colors_rgba8(); }

GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "gl3_batch: shader: %s\n", log);
    }
    return shader;
}

// The batch in buffers of one's own: the dozen lines a renderer needs.
struct gpu_batch {
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0;
    GLsizei index_count = 0;

    template <class Channel>
    void upload(const triangle_batch& batch) {
        using vertex = packed_vertex<Channel>;
        const Channel* colors = batch_colors(batch, Channel{});
        std::vector<vertex> vertices(batch.vertex_count());
        for (size_t i = 0; i < vertices.size(); ++i) {
            vertices[i].x = batch.positions()[2 * i];
            vertices[i].y = batch.positions()[2 * i + 1];
            std::memcpy(vertices[i].rgba, colors + 4 * i, sizeof vertices[i].rgba);
        }
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(vertex)), vertices.data(), GL_STATIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(vertex), nullptr);
        // 8-bit channels normalised to 0..1, as glColorPointer takes them.
        glVertexAttribPointer(1, 4, gl_type(Channel{}), GL_TRUE, sizeof(vertex),
                              reinterpret_cast<const void*>(offsetof(vertex, rgba)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(batch.index_count() * 4), batch.indices(), GL_STATIC_DRAW);
        index_count = GLsizei(batch.index_count());
    }

    void build_program() {
        program = glCreateProgram();
        glAttachShader(program, compile(GL_VERTEX_SHADER, vertex_shader));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragment_shader));
        glLinkProgram(program);
    }

    void draw(int width, int height, bool single_coverage) const {
        glUseProgram(program);
        // As glOrtho(0, width, height, 0, ...) maps window pixels.
        glUniform2f(glGetUniformLocation(program, "scale"), float(2.0 / width), float(-2.0 / height));
        // FLTK's OpenGL 3 mode may choose a multisampled framebuffer even unasked (Mesa
        // under Xvfb gives 4 samples). Multisampling would cover edge pixels by fractions
        // where the fixed-function window, one sample a pixel, covers them or not by their
        // centres; the rims already fade the edges, so one sample at the centre is right.
        glDisable(GL_MULTISAMPLE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(vao);
        if (!single_coverage) {
            glDrawElements(GL_TRIANGLES, index_count, GL_UNSIGNED_INT, nullptr);
            return;
        }
        // The destination alpha under the batch cleared, then the largest source alpha kept
        // there, then the colour blended with it once: the first fragment at a pixel sets the
        // alpha back to 0, so every later one there blends with weight 0.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        glBlendFunc(GL_ZERO, GL_ZERO);
        glDrawElements(GL_TRIANGLES, index_count, GL_UNSIGNED_INT, nullptr);
        glBlendEquation(GL_MAX);
        glDrawElements(GL_TRIANGLES, index_count, GL_UNSIGNED_INT, nullptr);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFuncSeparate(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ZERO, GL_ZERO);
        glDrawElements(GL_TRIANGLES, index_count, GL_UNSIGNED_INT, nullptr);
    }
};

// An RGBA8 colour buffer the window's size, drawn into and then copied to the window.
struct offscreen_target {
    GLuint fbo = 0, color = 0;
    int width = 0, height = 0;

    void bind(int w, int h) {
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &color);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (w != width || h != height) {
            glBindRenderbuffer(GL_RENDERBUFFER, color);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
            width = w;
            height = h;
        }
    }

    void copy_to_window(int w, int h) const {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

class gl3_window : public Fl_Gl_Window {
public:
    gl3_window(const triangle_batch& batch, bool rgba8, bool single_coverage, const char* shot)
        : Fl_Gl_Window(gl3_example_width, gl3_example_height, "meshpanel batch, OpenGL 3.3 core"),
          batch_(batch), rgba8_(rgba8), single_coverage_(single_coverage), shot_(shot) {
        mode(FL_RGB | FL_DOUBLE | FL_OPENGL3);
    }
    bool done = false;
    int status = 0;

    void draw() override {
        if (!gpu_.program) {
            if (epoxy_gl_version() < 33 || !epoxy_is_desktop_gl()) {
                std::fprintf(stderr, "gl3_batch: OpenGL 3.3 needed, the context gives %s\n",
                             reinterpret_cast<const char*>(glGetString(GL_VERSION)));
                status = 1;
                done = true;
                return;
            }
            gpu_.build_program();
            if (rgba8_)
                gpu_.upload<std::uint8_t>(batch_);
            else
                gpu_.upload<float>(batch_);
        }
        glViewport(0, 0, pixel_w(), pixel_h());
        // Single coverage keeps its alpha in the framebuffer, and the window's (FLTK's
        // OpenGL 3 mode under X) has no alpha channel: the batch is drawn into a framebuffer
        // object of its own and copied to the window.
        if (single_coverage_) offscreen_.bind(pixel_w(), pixel_h());
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        gpu_.draw(w(), h(), single_coverage_);
        if (single_coverage_) offscreen_.copy_to_window(pixel_w(), pixel_h());
        if (shot_ && !done) {
            status = write_shot() ? 0 : 1;
            if (status != 0) std::fprintf(stderr, "gl3_batch: cannot write %s\n", shot_);
        }
        done = true;
    }

private:
    bool write_shot() const {
        std::vector<std::uint8_t> rgb(size_t(w()) * h() * 3);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w(), h(), GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        FILE* f = std::fopen(shot_, "wb");
        if (!f) return false;
        std::fprintf(f, "P6\n%d %d\n255\n", w(), h());
        bool written = true;
        for (int y = h() - 1; y >= 0; --y)
            written = std::fwrite(&rgb[size_t(y) * w() * 3], 1, size_t(w()) * 3, f) == size_t(w()) * 3 && written;
        return std::fclose(f) == 0 && written;
    }

    const triangle_batch& batch_;
    const bool rgba8_;
    const bool single_coverage_;
    const char* shot_;
    gpu_batch gpu_;
    offscreen_target offscreen_;
};

}  // namespace

int main(int argc, char** argv) {
    bool rgba8 = false, single_coverage = false;
    const char* shot = nullptr;
    for (int arg = 1; arg < argc; ++arg) {
        if (std::strcmp(argv[arg], "--rgba8") == 0) {
            rgba8 = true;
        } else if (std::strcmp(argv[arg], "--single-coverage") == 0) {
            single_coverage = true;
        } else if (std::strcmp(argv[arg], "--shot") == 0 && arg + 1 < argc) {
            shot = argv[++arg];
        } else {
            std::fprintf(stderr, "usage: gl3_batch [--rgba8] [--single-coverage] [--shot FILE]\n");
            return 2;
        }
    }
    triangle_batch batch;
    fill_example_batch(batch);
    gl3_window window(batch, rgba8, single_coverage, shot);
    window.show();
    if (!shot) return Fl::run();
    while (!window.done && Fl::first_window()) Fl::wait(0.05);
    return window.status;
}
