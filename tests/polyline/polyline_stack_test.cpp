// How much stack one polyline call needs, and that it runs in a thread stack of that size:
// the tessellator keeps every holder and record on the stack, so a thread drawing lines
// needs that much of it.
#include "polyline/polyline.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "holder/messages.h"
#include "holder/triangle_batch.h"
#include "holder/vertex_sink.h"

using namespace meshpanel;

namespace {

// The figure the README states for the release builds (x86-64 and 32-bit x86). Under the
// sanitizers every local array carries red zones, and unoptimised, every temporary has a
// slot of its own: the figures grow accordingly.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t stated_stack = 32 * 1024;
constexpr std::size_t margin = 32 * 1024;
#elif !defined(__OPTIMIZE__)
constexpr std::size_t stated_stack = 20 * 1024;
constexpr std::size_t margin = 8 * 1024;
#elif defined(__AVX__)
// Built for wider vector registers (-march=native), frames are aligned to 32 or 64 bytes.
constexpr std::size_t stated_stack = 17 * 1024;
constexpr std::size_t margin = 8 * 1024;
#else
constexpr std::size_t stated_stack = 17 * 1024;
// For the thread's start-up and its thread-local storage, which glibc carves out of the
// same allocation (some 5 KiB here), and the test's small sink.
constexpr std::size_t margin = 8 * 1024;
#endif

// The compact geometry holds one piece of its indexed output on the stack. A sink without an
// indexed entry of its own has each piece expanded into triangle lists beneath that, in a
// buffer of its own; a sink that takes indexed triangles, and a batch, take the piece as it is.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t compact_stated_stack = 48 * 1024;
constexpr std::size_t compact_stated_indexed = 32 * 1024;
#elif !defined(__OPTIMIZE__)
constexpr std::size_t compact_stated_stack = 24 * 1024;
constexpr std::size_t compact_stated_indexed = 16 * 1024;
#else
constexpr std::size_t compact_stated_stack = 21 * 1024;
constexpr std::size_t compact_stated_indexed = 15 * 1024;
#endif

// Counts and checks nothing: the least a sink can do, so the stack measured is the
// tessellator's.
struct counting_sink : vertex_sink {
    long vertices = 0;
    void draw_arrays(int, const float*, const float*, int count) override { vertices += count; }
};

// The same, taking indexed triangles itself.
struct indexed_counting_sink : counting_sink {
    long indices = 0;
    void draw_indexed_triangles(const float*, const float*, int count, const std::uint32_t*,
                                int index_count) override {
        vertices += count;
        indices += index_count;
    }
};

struct line {
    std::vector<Vec2> points;
    std::vector<Color> colors;
    std::vector<double> widths;
    polyline_opt opt{};
};

line make_line(std::vector<Vec2> points, double width, signed char style, bool fade_scaled) {
    line l;
    l.points = std::move(points);
    l.colors.assign(l.points.size(), Color{0.2f, 0.4f, 0.8f, 1.0f});
    l.widths.assign(l.points.size(), width);
    l.opt.joint_style = style;
    l.opt.fade_scaled = fade_scaled;
    l.opt.fade_scale = 2.0;
    return l;
}

// The deepest the tessellator's frames go (scripts/stack-depth reads the chain from the
// compiler's call graph): beneath the piece's two holders, the knife that trims the cap of
// the short arm of a near-reversal, down to its edge crossing, which calls into libm. A hairpin of three points takes that path at any width and joint style, with
// the default options; fading and round caps end in different frames, the round ones deeper
// in an unoptimised build.
void add_deepest_cases(std::vector<line>& cases) {
    const std::vector<Vec2> hairpin{{100, 100}, {500, 100}, {100, 101}};
    line fading = make_line(hairpin, 400, LJ_miter, false);
    fading.opt = polyline_opt{};
    cases.push_back(fading);
    line round_caps = fading;
    round_caps.opt.cap = LC_round;
    cases.push_back(round_caps);
    cases.push_back(make_line(hairpin, 12, LJ_round, true));
}

// The cases that fill the most holders: hairpins of very wide round lines (the longest
// arcs), short segments whose caps the knife cuts, and a long line of every joint style;
// and the deepest chain of frames.
std::vector<line> largest_cases() {
    std::vector<line> cases;
    add_deepest_cases(cases);
    cases.push_back(make_line({{0, 0}, {300, 0}, {0, 10}, {300, 20}}, 400, LJ_round, true));
    // The same hairpins closed and broken by a gap: drawn as one open run across the
    // closing segment.
    line broken = make_line({{0, 0}, {300, 0}, {0, 10}, {300, 20}, {std::numeric_limits<double>::quiet_NaN(), 0}, {0, 30}}, 400, LJ_round, true);
    broken.opt.closed = true;
    cases.push_back(broken);
    cases.push_back(make_line({{0, 0}, {40, 0}, {38, 3}}, 12, LJ_round, true));
    cases.push_back(make_line({{0, 0}, {40, 0}, {38, 3}}, 12, LJ_miter, true));
    std::vector<Vec2> zigzag;
    for (int i = 0; i < 50; ++i) zigzag.push_back(Vec2{i * 7.0, (i % 2) * 9.0});
    for (signed char style : {LJ_miter, LJ_bevel, LJ_round}) cases.push_back(make_line(zigzag, 30, style, false));
    return cases;
}

// The compact geometry's largest cases: lines whose pieces fill up (round joints on wide
// zig-zags, whose fans share the ring's edges; hairpins and exact reversals; round and square
// caps; closed lines, one broken by a gap), in every joint style.
std::vector<line> largest_compact_cases() {
    std::vector<line> cases;
    std::vector<std::vector<Vec2>> shapes(1);
    for (int i = 0; i < 80; ++i) shapes[0].push_back(Vec2{i * 7.0, (i % 2) * 9.0});
    shapes.push_back({{0, 0}, {300, 0}, {0, 10}, {300, 20}, {0, 20}, {300, 20}});
    shapes.push_back({{0, 0}, {300, 0}, {0, 10}, {std::numeric_limits<double>::quiet_NaN(), 0}, {300, 20}, {0, 30}});
    for (signed char style : {LJ_miter, LJ_bevel, LJ_round})
        for (const std::vector<Vec2>& points : shapes)
            for (const double width : {3.0, 30.0, 400.0}) {
                line l = make_line(points, width, style, false);
                l.opt.geometry = LG_compact;
                l.opt.cap = LC_round;
                cases.push_back(l);
                l.opt.cap = LC_square;
                l.opt.closed = true;
                l.opt.fade_scaled = true;
                cases.push_back(l);
            }
    return cases;
}

void draw(const line& l, vertex_sink& sink) {
    scoped_vertex_sink scope(sink);
    polyline(l.points.data(), l.colors.data(), l.widths.data(), static_cast<int>(l.points.size()), &l.opt);
}

// A plain sink, and a batch, whose recording runs beneath the tessellator's own frames. The
// batch's room is made beforehand so that no allocation adds its own stack.
struct sinks {
    counting_sink counting;
    triangle_batch batch;
    sinks() { batch.reserve(1 << 16, 1 << 18); }
    void draw(const line& l, bool into_batch) {
        if (!into_batch) {
            ::draw(l, counting);
            return;
        }
        batch.clear();
        ::draw(l, batch);
    }
};

void* run_function(void* arg) {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
}

// Runs fn on a thread whose stack is a buffer of our own, filled with a pattern first, and
// returns how many bytes of it were written: the deepest the thread's stack went.
std::size_t stack_touched_by(std::function<void()> fn) {
    constexpr std::size_t size = 1024 * 1024;
    constexpr unsigned char pattern = 0xA5;
    std::vector<unsigned char> stack(size + 4096);
    // The stack's base must be aligned for the thread's start-up.
    auto* base = reinterpret_cast<unsigned char*>((reinterpret_cast<std::uintptr_t>(stack.data()) + 4095) & ~std::uintptr_t{4095});
    std::memset(base, pattern, size);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, base, size);
    pthread_t thread;
    EXPECT_EQ(pthread_create(&thread, &attr, run_function, &fn), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    std::size_t untouched = 0;
    while (untouched < size && base[untouched] == pattern) ++untouched;
    return size - untouched;
}

// Whether fn runs to its end on a thread with a stack of `size` bytes.
bool runs_in_stack_of(std::size_t size, std::function<void()> fn) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, size);
    bool finished = false;
    std::function<void()> body = [&] {
        fn();
        finished = true;
    };
    pthread_t thread;
    const int created = pthread_create(&thread, &attr, run_function, &body);
    pthread_attr_destroy(&attr);
    if (created != 0) return false;
    pthread_join(thread, nullptr);
    return finished;
}

}  // namespace

TEST(PolylineStack, OneCallNeedsNoMoreThanTheStatedFigure) {
    const message_handler previous = set_message_handler(nullptr);
    const std::vector<line> cases = largest_cases();
    sinks to;
    // The dynamic linker binds a library function on its first call in the process, on the
    // calling thread's stack; that is its cost, not the call's, and is paid here first.
    for (const bool into_batch : {false, true})
        for (const line& l : cases) to.draw(l, into_batch);
    const std::size_t idle = stack_touched_by([] {});
    for (const bool into_batch : {false, true}) {
        std::size_t most = 0;
        for (const line& l : cases) {
            const std::size_t used = stack_touched_by([&] { to.draw(l, into_batch); }) - idle;
            if (used > most) most = used;
        }
        RecordProperty(into_batch ? "stack_bytes_into_a_batch" : "stack_bytes", static_cast<int>(most));
        std::printf("one polyline call %s: %zu bytes of stack\n", into_batch ? "into a batch" : "to a sink", most);
        EXPECT_LE(most, stated_stack) << (into_batch ? "into a batch" : "to a sink");
    }
    set_message_handler(previous);
}

TEST(PolylineStack, TheCompactGeometryNeedsNoMoreThanItsStatedFigures) {
    const message_handler previous = set_message_handler(nullptr);
    const std::vector<line> cases = largest_compact_cases();
    counting_sink plain;
    indexed_counting_sink indexed;
    triangle_batch batch;
    batch.reserve(1 << 16, 1 << 18);
    struct way {
        const char* name;
        vertex_sink* sink;
        std::size_t stated;
    };
    const way ways[] = {{"to a sink without indexed triangles", &plain, compact_stated_stack},
                        {"to a sink of indexed triangles", &indexed, compact_stated_indexed},
                        {"into a batch", &batch, compact_stated_indexed}};
    for (const way& w : ways)
        for (const line& l : cases) draw(l, *w.sink);
    const std::size_t idle = stack_touched_by([] {});
    for (const way& w : ways) {
        std::size_t most = 0;
        for (const line& l : cases) {
            batch.clear();
            const std::size_t used = stack_touched_by([&] { draw(l, *w.sink); }) - idle;
            if (used > most) most = used;
        }
        std::printf("one compact polyline call %s: %zu bytes of stack\n", w.name, most);
        EXPECT_LE(most, w.stated) << w.name;
    }
    EXPECT_GT(plain.vertices, 0);
    EXPECT_GT(indexed.indices, 0);
    set_message_handler(previous);
}

TEST(PolylineStack, TheLargestCasesRunOnAThreadOfThatStack) {
    const message_handler previous = set_message_handler(nullptr);
    const std::vector<line> cases = largest_cases();
    sinks to;
    for (const bool into_batch : {false, true})
        for (const line& l : cases) to.draw(l, into_batch);
    EXPECT_TRUE(runs_in_stack_of(stated_stack + margin, [&] {
        for (const bool into_batch : {false, true})
            for (const line& l : cases) to.draw(l, into_batch);
    }));
    const std::vector<line> compact = largest_compact_cases();
    for (const bool into_batch : {false, true})
        for (const line& l : compact) to.draw(l, into_batch);
    EXPECT_TRUE(runs_in_stack_of(compact_stated_stack + margin, [&] {
        for (const bool into_batch : {false, true})
            for (const line& l : compact) to.draw(l, into_batch);
    }));
    set_message_handler(previous);
}
