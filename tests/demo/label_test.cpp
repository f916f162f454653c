// The scene's labels as they reach the screen: a label of several words keeps its spaces.
#include <gtest/gtest.h>

#include <FL/gl.h>

#include <algorithm>

#include "demo/test_draw.h"
#include "tests/support/gl_canvas.h"

namespace {

// The label "dual knife cut" has its baseline at (215, 95); its letters reach from a few
// pixels below the baseline to about ten above.
constexpr int label_x = 215, baseline = 95;
constexpr int band_top = baseline - 12, band_bottom = baseline + 3;

bool ink_in_column(const pixel_image& image, int x) {
    for (int y = band_top; y <= band_bottom; ++y) {
        const rgba8& p = image.at(x, y);
        if (p.r < 128 && p.g < 128 && p.b < 128) return true;
    }
    return false;
}

// The first column at or right of x with ink in the label's band; -1 when none within 60.
int next_ink(const pixel_image& image, int x) {
    for (int end = x + 60; x < end; ++x)
        if (ink_in_column(image, x)) return x;
    return -1;
}

// The last column of the ink that starts at x.
int end_of_ink(const pixel_image& image, int x) {
    while (ink_in_column(image, x + 1)) ++x;
    return x;
}

// Columns of a word drawn alone at the label's place, black on white.
pixel_image word_alone(const char* text) {
    return render_in_window(400, 200, [text] {
        gl_font(0, 8);
        glColor3f(0, 0, 0);
        gl_draw(text, label_x, baseline);
    });
}

TEST(scene_labels, dual_and_knife_stand_a_space_apart) {
    if (!display_available()) GTEST_SKIP() << "no X display";
    const pixel_image scene = render_in_window(400, 200, test_draw);
    const pixel_image dual = word_alone("dual");
    const pixel_image joined = word_alone("dualknife");
    ASSERT_EQ(scene.width, 400);

    // Where "dual" ends, from the word alone.
    const int first = next_ink(dual, label_x - 2);
    ASSERT_GE(first, 0) << "\"dual\" drawn alone shows nothing";
    int last = first;
    for (int x = first; x >= 0 && x < label_x + 60; x = next_ink(dual, end_of_ink(dual, x) + 1)) last = end_of_ink(dual, x);

    // Without a space "knife" starts right after the letter spacing; the label's space
    // moves it further right.
    const int knife_joined = next_ink(joined, last + 1);
    const int knife_spaced = next_ink(scene, last + 1);
    ASSERT_GE(knife_joined, 0);
    ASSERT_GE(knife_spaced, 0) << "nothing of \"knife\" right of \"dual\"";
    EXPECT_GE(knife_spaced - knife_joined, 2) << "\"dual\" ends at x " << last << "; \"knife\" starts at x "
                                              << knife_spaced << ", and at x " << knife_joined << " with no space";

    // The gap is wider than any gap between two letters of "dualknife".
    int widest_letter_gap = 0;
    for (int x = next_ink(joined, label_x - 2); x >= 0;) {
        const int end = end_of_ink(joined, x);
        const int next = next_ink(joined, end + 1);
        if (next < 0) break;
        widest_letter_gap = std::max(widest_letter_gap, next - end - 1);
        x = next;
    }
    EXPECT_GT(knife_spaced - last - 1, widest_letter_gap);
}

}  // namespace
