// The core-profile example's window shows the batch as the fixed-function draw() does, to
// within one step of 8-bit colour per channel with float colours (Xvfb + Mesa, whose
// llvmpipe gives the 3.3 core context), and within two with the 8-bit upload; with
// --single-coverage, as draw_single_coverage() does.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "examples/gl3_batch_scene.h"
#include "holder/single_coverage.h"
#include "tests/support/gl_canvas.h"

using namespace meshpanel;

namespace {

// A word for the shell, whatever it holds: a build folder may have spaces in its path.
std::string quoted(const std::string& word) {
    std::string q = "'";
    for (const char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A binary PPM as the example writes it; an empty image when the file is not one.
pixel_image read_ppm(const std::string& path) {
    pixel_image im;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    if (!(in >> magic >> w >> h >> max) || magic != "P6" || max != 255) return im;
    in.get();
    im.pixels.resize(size_t(w) * h);
    for (rgba8& p : im.pixels) {
        char rgb[3];
        if (!in.read(rgb, 3)) return pixel_image{};
        p = rgba8{static_cast<unsigned char>(rgb[0]), static_cast<unsigned char>(rgb[1]),
                  static_cast<unsigned char>(rgb[2]), 255};
    }
    im.width = w;
    im.height = h;
    return im;
}

// The largest difference of one colour channel between two images of one size.
struct image_difference {
    int worst = 0, x = -1, y = -1;
};

image_difference compare(const pixel_image& a, const pixel_image& b) {
    image_difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const rgba8 &p = a.at(x, y), &q = b.at(x, y);
            const int step = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            if (step > d.worst) d = image_difference{step, x, y};
        }
    return d;
}

int inked_pixels(const pixel_image& im) {
    int inked = 0;
    for (const rgba8& p : im.pixels) inked += p.r < 250 || p.g < 250 || p.b < 250;
    return inked;
}

TEST(Gl3Batch, CoreProfileWindowShowsWhatFixedFunctionDrawShows) {
    if (!display_available()) GTEST_SKIP() << "no X display";
    const std::string dir = MESHPANEL_ARTIFACT_DIR;
    triangle_batch batch;
    fill_example_batch(batch);
    const pixel_image fixed = render_in_window(gl3_example_width, gl3_example_height, [&] { batch.draw(); });
    write_png(dir + "/gl3_batch_fixed.png", fixed);
    ASSERT_GT(inked_pixels(fixed), fixed.width * fixed.height / 10);
    bool single = false;
    const pixel_image fixed_single = render_in_window(
        gl3_example_width, gl3_example_height, [&] { single = draw_single_coverage(batch); }, true);
    ASSERT_TRUE(single);
    write_png(dir + "/gl3_batch_fixed_single.png", fixed_single);

    struct upload_case {
        const char* option;
        const char* name;
        const pixel_image& fixed;
        int tolerance;
    };
    // Float colours run the fixed-function path's arithmetic. 8-bit ones move each vertex
    // colour by up to half a step (the loop's alpha 0.5 becomes 128/255); the rounded
    // blend of each translucent layer may then differ by one, and where two stack, by two.
    const upload_case cases[] = {{"", "float", fixed, 1},
                                 {"--rgba8", "rgba8", fixed, 2},
                                 {"--single-coverage", "single", fixed_single, 1}};
    for (const upload_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shot = dir + "/gl3_batch_" + c.name + ".ppm";
        std::remove(shot.c_str());
        ASSERT_EQ(std::system((quoted(GL3_BATCH_PATH) + " " + c.option + " --shot " + quoted(shot)).c_str()), 0);
        const pixel_image core = read_ppm(shot);
        ASSERT_EQ(core.width, gl3_example_width);
        ASSERT_EQ(core.height, gl3_example_height);
        write_png(dir + "/gl3_batch_core_" + c.name + ".png", core);
        const image_difference d = compare(core, c.fixed);
        EXPECT_LE(d.worst, c.tolerance) << "at " << d.x << "," << d.y;
    }
}

// A shot that cannot be written is a failure, and says so.
TEST(Gl3Batch, AnUnwritableShotFailsWithAMessage) {
    if (!display_available()) GTEST_SKIP() << "no X display";
    for (const char* shot : {"/nonexistent/folder/shot.ppm", "/dev/full"}) {
        SCOPED_TRACE(shot);
        const std::string said = std::string(MESHPANEL_ARTIFACT_DIR) + "/gl3_batch_unwritable.txt";
        const int status =
            std::system((quoted(GL3_BATCH_PATH) + " --shot " + quoted(shot) + " 2>" + quoted(said)).c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        std::ifstream in(said);
        const std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(message, std::string("gl3_batch: cannot write ") + shot + "\n");
    }
}

}  // namespace
