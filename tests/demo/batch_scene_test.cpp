// The demo scene's holders recorded into a triangle batch and drawn with one draw: the
// knife-cut panel reaches the screen as the scene draws it itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "demo/test_draw.h"
#include "holder/triangle_batch.h"
#include "tests/support/gl_canvas.h"

using namespace meshpanel;

namespace {

constexpr int canvas_w = 360;
constexpr int canvas_h = 200;

// The rows of the knife-cut panel, the triangles with the knife between them. The knife
// line and the labels go straight to OpenGL while the batch records, so they reach the
// screen before the batch; in these rows nothing drawn after the cut triangles overlaps
// them, so that changes no pixel.
constexpr int panel_top = 56;
constexpr int panel_bottom = 84;

TEST(BatchScene, KnifeCutPanelThroughABatchLooksAsDrawnDirectly) {
    if (!display_available()) GTEST_SKIP() << "no X display";
    const pixel_image direct = render_in_window(canvas_w, canvas_h, [] { test_draw(); });
    triangle_batch batch;
    const pixel_image batched = render_in_window(canvas_w, canvas_h, [&] {
        {
            const scoped_vertex_sink into(batch);
            test_draw();
        }
        batch.draw();
    });
    const std::string dir = MESHPANEL_ARTIFACT_DIR;
    write_png(dir + "/batch_demo_direct.png", direct);
    write_png(dir + "/batch_demo_batched.png", batched);
    ASSERT_EQ(direct.pixels.size(), batched.pixels.size());
    EXPECT_EQ(batch.skipped_draws(), 1u);  // the line strip

    int worst = 0, inked = 0;
    for (int y = panel_top; y < panel_bottom; ++y)
        for (int x = 0; x < canvas_w; ++x) {
            const rgba8 &p = direct.at(x, y), &q = batched.at(x, y);
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            inked += p.g < 128;
        }
    EXPECT_LE(worst, 1);
    EXPECT_GT(inked, 1000);  // the cut triangles are there to compare
}

}  // namespace
