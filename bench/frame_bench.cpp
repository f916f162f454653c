// What a frame of lines costs the GPU, or Mesa's llvmpipe under Xvfb: the same lines, built
// once, drawn as one batch in each of meshpanel's geometries and as Dear ImGui's draw lists,
// each through both of its line paths, in one GL context; and Cairo's time to pixels for the
// same lines, for scale. A frame is a clear, one path's draw calls and glFinish, timed over
// many frames; the table gives milliseconds a frame and the ratio to ImGui's geometric frame.
//   frame_bench [--frames=N] [--rounds=N]   (needs an X display: scripts/with-xvfb)
//
// ImGui's lists are drawn as its OpenGL backends draw them: its own vertex layout (position,
// texture coordinate, packed colour), 16-bit indices through glDrawElements, and its font
// atlas bound as the texture its coordinates point into (the white pixel on the geometric
// path, the baked line ramps on the textured one). meshpanel's batches draw as
// triangle_batch::draw does (float colours), once more with the batch's 8-bit colours,
// ImGui's colour format, and the compact batch with single coverage (its three passes).
#include <cairo.h>
#include <imgui.h>

#include <FL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "holder/single_coverage.h"
#include "holder/triangle_batch.h"
#include "polyline/batch_polyline.h"
#include "tests/support/gl_canvas.h"

using namespace meshpanel;

namespace {

constexpr int canvas = 1024;
constexpr int points_per_workload = 10000;
const double widths[] = {1, 2.5, 6, 20};
const Color line_color{0.1f, 0.3f, 0.8f, 1.0f};
constexpr double pi = 3.141592653589793;

// A workload is one or more lines that together have points_per_workload points, all on the
// canvas, so that every path rasterises the same pixels.
struct workload {
    const char* name;
    std::vector<std::vector<Vec2>> lines;
};

// Steps of 2 to 12 pixels in random directions, turned back at the canvas's edges.
workload random_walk() {
    std::mt19937 rng(12345u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Vec2> p{Vec2{canvas / 2.0, canvas / 2.0}};
    const double lo = 16, hi = canvas - 16;
    const auto reflect = [&](double v) { return v < lo ? 2 * lo - v : v > hi ? 2 * hi - v : v; };
    while (p.size() < points_per_workload) {
        const double step = 2 + 10 * unit(rng), angle = 2 * pi * unit(rng);
        p.push_back(Vec2{reflect(p.back().x + step * std::cos(angle)), reflect(p.back().y + step * std::sin(angle))});
    }
    return {"walk", {p}};
}

// Rows of 10-pixel segments at +75 and -75 degrees to the x axis, every joint turning by 150
// degrees: 25 lines of 400 points, 40 pixels apart.
workload zigzag() {
    workload w{"zigzag150", {}};
    const double dx = 10 * std::cos(75 * pi / 180), dy = 10 * std::sin(75 * pi / 180);
    for (int row = 0; row < 25; ++row) {
        std::vector<Vec2> p;
        for (int i = 0; i < points_per_workload / 25; ++i) p.push_back(Vec2{8 + dx * i, 16 + 40 * row + (i % 2) * dy});
        w.lines.push_back(p);
    }
    return w;
}

// An open circle of radius 480: every joint turns a little, the same way.
workload circle() {
    std::vector<Vec2> p;
    for (int i = 0; i < points_per_workload; ++i) {
        const double a = 2 * pi * i / points_per_workload;
        p.push_back(Vec2{canvas / 2.0 + 480 * std::cos(a), canvas / 2.0 + 480 * std::sin(a)});
    }
    return {"circle", {p}};
}

enum path { pieces, compact, compact8, compact_single, imgui_geo, imgui_tex, path_count };
const char* const path_names[] = {"batch", "c-batch", "c-batch8", "c-single", "imgui-geo", "imgui-tex"};

// One ImGui context with its font atlas built, so that draw lists get the style's
// anti-aliasing flags and the atlas's white pixel and line ramps.
struct imgui_setup {
    unsigned char* atlas = nullptr;
    int atlas_w = 0, atlas_h = 0;
    imgui_setup() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no settings file left behind
        io.DisplaySize = ImVec2(canvas, canvas);
        io.DeltaTime = 1.0f / 60;
        io.Fonts->GetTexDataAsRGBA32(&atlas, &atlas_w, &atlas_h);
        ImGui::NewFrame();
        ImGui::EndFrame();
    }
    ~imgui_setup() { ImGui::DestroyContext(); }
};

// Every path's output for one workload at one width, built before any frame is timed.
struct scene {
    triangle_batch batches[3];  // pieces, compact (drawn twice: float and 8-bit colours)
    ImDrawList lists[2]{ImDrawList(ImGui::GetDrawListSharedData()), ImDrawList(ImGui::GetDrawListSharedData())};

    scene(const workload& w, double width) {
        polyline_opt pieces_opt{};
        polyline_opt compact_opt{};
        compact_opt.geometry = LG_compact;
        for (const std::vector<Vec2>& line : w.lines) {
            polyline(batches[0], line.data(), line.size(), line_color, width, &pieces_opt);
            polyline(batches[1], line.data(), line.size(), line_color, width, &compact_opt);
        }
        for (int k = 0; k < 2; ++k) {
            ImDrawList& list = lists[k];
            list._ResetForNewFrame();
            if (k == 0) list.Flags &= ~ImDrawListFlags_AntiAliasedLinesUseTex;
            list.PushClipRectFullScreen();
            for (const std::vector<Vec2>& line : w.lines) {
                std::vector<ImVec2> p;
                for (const Vec2& v : line) p.push_back(ImVec2(float(v.x), float(v.y)));
                list.AddPolyline(p.data(), int(p.size()), IM_COL32(26, 77, 204, 255), ImDrawFlags_None, float(width));
            }
        }
    }
};

void draw_batch_rgba8(const triangle_batch& b) {
    glVertexPointer(2, GL_FLOAT, 0, b.positions());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, b.colors_rgba8());
    glDrawElements(GL_TRIANGLES, GLsizei(b.index_count()), GL_UNSIGNED_INT, b.indices());
}

// As ImGui's fixed-function backend draws a list: interleaved vertices, the atlas bound.
void draw_imgui(const ImDrawList& list, GLuint atlas) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    const ImDrawVert* v = list.VtxBuffer.Data;
    const ImDrawIdx* idx = list.IdxBuffer.Data;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.ElemCount == 0) continue;
        const ImDrawVert* base = v + cmd.VtxOffset;
        glVertexPointer(2, GL_FLOAT, sizeof(ImDrawVert), &base->pos);
        glTexCoordPointer(2, GL_FLOAT, sizeof(ImDrawVert), &base->uv);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ImDrawVert), &base->col);
        glDrawElements(GL_TRIANGLES, GLsizei(cmd.ElemCount), sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                       idx + cmd.IdxOffset);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
}

void draw_path(const scene& s, int p, GLuint atlas) {
    switch (p) {
    case pieces: s.batches[0].draw(); break;
    case compact: s.batches[1].draw(); break;
    case compact8: draw_batch_rgba8(s.batches[1]); break;
    case compact_single: draw_single_coverage(s.batches[1]); break;
    case imgui_geo: draw_imgui(s.lists[0], atlas); break;
    case imgui_tex: draw_imgui(s.lists[1], atlas); break;
    default: break;
    }
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Milliseconds a frame over `frames` frames, after two unmeasured ones (the first draw in a
// new state has llvmpipe compile its shaders).
double frame_ms(const std::function<void()>& draw, int frames) {
    for (int k = 0; k < 2; ++k) {
        glClear(GL_COLOR_BUFFER_BIT);
        draw();
        glFinish();
    }
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < frames; ++k) {
        glClear(GL_COLOR_BUFFER_BIT);
        draw();
        glFinish();
    }
    return 1000 * seconds_since(start) / frames;
}

// Cairo's time to pixels: a white canvas, the lines stroked with miter joints and butt caps,
// the surface flushed.
double cairo_ms(const workload& w, double width, int frames) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, canvas, canvas);
    cairo_t* cr = cairo_create(surface);
    const auto frame = [&] {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgba(cr, line_color.r, line_color.g, line_color.b, line_color.a);
        cairo_set_line_width(cr, width);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        for (const std::vector<Vec2>& line : w.lines) {
            cairo_move_to(cr, line[0].x, line[0].y);
            for (std::size_t i = 1; i < line.size(); ++i) cairo_line_to(cr, line[i].x, line[i].y);
            cairo_stroke(cr);
        }
        cairo_surface_flush(surface);
    };
    frame();
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < frames; ++k) frame();
    const double ms = 1000 * seconds_since(start) / frames;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int int_option(int argc, char** argv, const char* name, int fallback) {
    const std::size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, n) == 0) return std::max(1, std::atoi(argv[i] + n));
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    if (!display_available()) {
        std::fprintf(stderr, "frame_bench: no X display (run it under scripts/with-xvfb)\n");
        return 1;
    }
    // Five rounds of six frames: about 45 seconds on llvmpipe, and the median of five rounds
    // holds a path's figure to within some 10 % on a machine shared with other work.
    const int frames = int_option(argc, argv, "--frames=", 6);
    const int rounds = int_option(argc, argv, "--rounds=", 5);
    const imgui_setup imgui;
    const std::vector<workload> loads = {random_walk(), zigzag(), circle()};

    struct row {
        const workload* load;
        double width;
        std::vector<double> ms[path_count];
        double cairo = 0;
        double vertices[path_count] = {};
    };
    std::vector<row> rows;
    for (const workload& w : loads)
        for (double width : widths) rows.push_back(row{&w, width, {}, 0, {}});

    std::string renderer;
    std::vector<double> empty_ms;
    render_in_window(canvas, canvas, [&] {
        renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        GLuint atlas = 0;
        glGenTextures(1, &atlas);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, imgui.atlas_w, imgui.atlas_h, 0, GL_RGBA, GL_UNSIGNED_BYTE, imgui.atlas);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // Rounds over every case, the paths of a case side by side: a machine that slows
        // down for a while slows all of them alike, and the median drops the slow rounds.
        for (int r = 0; r < rounds; ++r) {
            // The clear and glFinish that every frame below pays as well.
            empty_ms.push_back(frame_ms([] {}, frames));
            for (row& x : rows) {
                const scene s(*x.load, x.width);
                x.vertices[pieces] = double(s.batches[0].vertex_count());
                x.vertices[compact] = x.vertices[compact8] = x.vertices[compact_single] =
                    double(s.batches[1].vertex_count());
                x.vertices[imgui_geo] = s.lists[0].VtxBuffer.Size;
                x.vertices[imgui_tex] = s.lists[1].VtxBuffer.Size;
                for (int p = 0; p < path_count; ++p) x.ms[p].push_back(frame_ms([&] { draw_path(s, p, atlas); }, frames));
            }
        }
        glDeleteTextures(1, &atlas);
    }, true);
    for (row& x : rows) x.cairo = cairo_ms(*x.load, x.width, std::max(2, frames / 4));

    std::printf("Frame times on %s, a %dx%d window, %d points a workload; median of %d rounds of %d frames\n"
                "(a frame: clear, the path's draw calls, glFinish); ratios to imgui-geo, ImGui's geometric\n"
                "path drawn as indexed triangles (imgui-tex: its textured one, the default where it takes it).\n"
                "batch: the pieces; c-: the compact geometry; c-batch8: the same batch with 8-bit colours;\n"
                "c-single: the same batch with single coverage (three passes; the window has an alpha channel).\n"
                "Cairo: its image surface, miter joints, stroked and flushed, for scale.\n"
                "An empty frame (clear, glFinish): %.2f ms. LP_NUM_THREADS: %s; %u hardware threads.\n",
                renderer.c_str(), canvas, canvas, points_per_workload, rounds, frames, median(empty_ms),
                std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "unset",
                std::thread::hardware_concurrency());
    std::printf("%-10s %5s", "workload", "width");
    for (const char* name : path_names) std::printf(" %16s", name);
    std::printf(" %16s\n", "cairo");
    for (const row& x : rows) {
        const double peer = median(x.ms[imgui_geo]);
        std::printf("%-10s %5g", x.load->name, x.width);
        for (int p = 0; p < path_count; ++p) {
            const double ms = median(x.ms[p]);
            std::printf("   %6.2f ms %4.2fx", ms, ms / peer);
        }
        std::printf("   %6.2f ms %4.1fx\n", x.cairo, x.cairo / peer);
    }
    std::printf("\nVertices a frame:\n%-10s %5s", "workload", "width");
    for (const char* name : path_names) std::printf(" %10s", name);
    std::printf("\n");
    for (const row& x : rows) {
        std::printf("%-10s %5g", x.load->name, x.width);
        for (double v : x.vertices) std::printf(" %10.0f", v);
        std::printf("\n");
    }
    return 0;
}
