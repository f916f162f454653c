// meshpanel's ways of drawing a polyline next to a peer's, on the very same points in the
// same process: in each geometry (the pieces, and the compact one), the direct path (vertices
// to a sink that only counts them) and a triangle batch being filled; and Dear ImGui's
// anti-aliased ImDrawList::AddPolyline along both of its paths, the geometric one (its draw
// list without ImDrawListFlags_AntiAliasedLinesUseTex) and the textured one its default flags
// take where they can (whole widths up to 63). Prints a table
// per input point: time, instructions (when run under callgrind, see `make bench`), bytes
// of output, and draw calls per polyline.
//   peer_bench                         Google Benchmark timings, then the table
//   peer_bench --instructions=PREFIX   under callgrind: counts each case once, writes PREFIX.txt
//   peer_bench --table-with=FILE       the timings, and the table with FILE's instructions
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "holder/triangle_batch.h"
#include "holder/vertex_sink.h"
#include "polyline/batch_polyline.h"

using namespace meshpanel;

namespace {

constexpr int points_per_line = 10000;
const double widths[] = {1, 2.5, 6, 20};
const Color line_color{0.1f, 0.3f, 0.8f, 1.0f};
const char* const path_names[] = {"direct", "batch", "c-direct", "c-batch", "imgui-geo", "imgui-tex"};
constexpr int path_count = 6;
constexpr int peer_path = 4;  // ratios are to ImGui's geometric path
bool is_batch(int path) { return path == 1 || path == 3; }

struct workload {
    const char* name;
    std::vector<Vec2> points;
    std::vector<ImVec2> im_points;  // the same points as floats, which is what ImGui takes
};

// Steps of 2 to 12 pixels in random directions.
std::vector<Vec2> random_walk() {
    std::mt19937 rng(12345u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Vec2> p{Vec2{2000, 2000}};
    while (p.size() < points_per_line) {
        const double step = 2 + 10 * unit(rng), angle = 2 * 3.141592653589793 * unit(rng);
        p.push_back(Vec2{p.back().x + step * std::cos(angle), p.back().y + step * std::sin(angle)});
    }
    return p;
}

// 10-pixel segments at +75 and -75 degrees to the x axis: every joint turns by 150 degrees.
std::vector<Vec2> zigzag() {
    std::vector<Vec2> p;
    const double dx = 10 * std::cos(75 * 3.141592653589793 / 180), dy = 10 * std::sin(75 * 3.141592653589793 / 180);
    for (int i = 0; i < points_per_line; ++i) p.push_back(Vec2{10 + dx * i, i % 2 ? 100 + dy : 100.0});
    return p;
}

// An open circle of radius 500: every joint turns a little, the same way.
std::vector<Vec2> circle() {
    std::vector<Vec2> p;
    for (int i = 0; i < points_per_line; ++i) {
        const double a = 2 * 3.141592653589793 * i / points_per_line;
        p.push_back(Vec2{600 + 500 * std::cos(a), 600 + 500 * std::sin(a)});
    }
    return p;
}

std::vector<workload> make_workloads() {
    std::vector<workload> w = {{"walk", random_walk(), {}}, {"zigzag150", zigzag(), {}}, {"circle", circle(), {}}};
    for (workload& l : w)
        for (const Vec2& p : l.points) l.im_points.push_back(ImVec2(float(p.x), float(p.y)));
    return w;
}

struct counting_sink : vertex_sink {
    long vertices = 0;
    long indices = 0;
    long draws = 0;
    void draw_arrays(int, const float*, const float*, int count) override {
        vertices += count;
        ++draws;
    }
    void draw_indexed_triangles(const float*, const float*, int count, const std::uint32_t*, int index_count) override {
        vertices += count;
        indices += index_count;
        ++draws;
    }
};

// One ImGui context with its font atlas built, so that draw lists get the style's
// anti-aliasing flags and the white-pixel texture coordinates.
struct imgui_setup {
    imgui_setup() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no settings file left behind
        io.DisplaySize = ImVec2(8192, 8192);
        io.DeltaTime = 1.0f / 60;
        unsigned char* pixels;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::NewFrame();
        ImGui::EndFrame();
    }
    ~imgui_setup() { ImGui::DestroyContext(); }
};

// Each path draws one polyline into its own output, which it empties first but keeps the
// capacity of, as a program drawing frame after frame would.
struct paths {
    counting_sink sink;
    triangle_batch batch;
    ImDrawList list{ImGui::GetDrawListSharedData()};
    polyline_opt opt{};  // miter joints
    polyline_opt compact_opt = compact_options();

    static polyline_opt compact_options() {
        polyline_opt o{};
        o.geometry = LG_compact;
        return o;
    }

    void run(int path, const workload& w, double width) {
        const polyline_opt* o = path == 2 || path == 3 ? &compact_opt : &opt;
        if (path == 0 || path == 2) {
            const scoped_vertex_sink into(sink);
            polyline(w.points.data(), w.points.size(), line_color, width, o);
        } else if (path == 1 || path == 3) {
            batch.clear();
            polyline(batch, w.points.data(), w.points.size(), line_color, width, o);
        } else {
            list._ResetForNewFrame();
            if (path == peer_path) list.Flags &= ~ImDrawListFlags_AntiAliasedLinesUseTex;
            list.PushClipRectFullScreen();
            list.AddPolyline(w.im_points.data(), int(w.im_points.size()), IM_COL32(26, 77, 204, 255),
                             ImDrawFlags_None, float(width));
        }
    }
};

struct output_size {
    double bytes_per_point;
    double draws;
};

// What one polyline leaves: the direct path's float positions and colours (and the compact
// geometry's 32-bit indices), the batch's positions, 8-bit colours and 32-bit indices, ImGui's
// vertices (position, uv, colour) and indices.
output_size measure_output(paths& p, int path, const workload& w, double width) {
    p.sink = counting_sink{};
    p.run(path, w, width);
    const double n = double(w.points.size());
    if (path == 0 || path == 2)
        return {(double(p.sink.vertices) * (2 + 4) * sizeof(float) + double(p.sink.indices) * 4) / n,
                double(p.sink.draws)};
    if (is_batch(path))
        return {(double(p.batch.vertex_count()) * (2 * sizeof(float) + 4) + double(p.batch.index_count()) * 4) / n, 1};
    int commands = 0;
    for (const ImDrawCmd& c : p.list.CmdBuffer) commands += c.ElemCount > 0;
    return {(double(p.list.VtxBuffer.Size) * sizeof(ImDrawVert) + double(p.list.IdxBuffer.Size) * sizeof(ImDrawIdx)) / n,
            double(commands)};
}

std::string case_name(int path, const workload& w, double width) {
    std::ostringstream s;
    s << path_names[path] << "/" << w.name << "/" << width;
    return s.str();
}

// The collected instruction count of callgrind's dump number `dump`, or -1.
double dumped_instructions(const std::string& prefix, int dump) {
    std::ifstream in(prefix + "." + std::to_string(dump));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("totals:", 0) == 0) return std::stod(line.substr(7));
    return -1;
}

// Under callgrind with --collect-atstart=no: each case once to warm its buffers, then once
// collected and dumped; writes "name instructions-per-point" lines to PREFIX.txt.
int count_instructions(const std::string& prefix) {
    const std::vector<workload> loads = make_workloads();
    paths p;
    std::ofstream out(prefix + ".txt");
    int dump = 0;
    for (int path = 0; path < path_count; ++path)
        for (const workload& w : loads)
            for (double width : widths) {
                p.run(path, w, width);
                CALLGRIND_TOGGLE_COLLECT;
                p.run(path, w, width);
                CALLGRIND_TOGGLE_COLLECT;
                CALLGRIND_DUMP_STATS_AT(case_name(path, w, width).c_str());
                out << case_name(path, w, width) << " "
                    << dumped_instructions(prefix, ++dump) / double(w.points.size()) << "\n";
            }
    return 0;
}

// Keeps each run's time per point, beside the usual console output. With repetitions (as
// `make bench` asks for, interleaved), a case's time is the median of its runs: other work on
// a shared machine slows single runs by half or more, and the peer's short ones most.
struct collecting_reporter : benchmark::ConsoleReporter {
    std::map<std::string, std::vector<double>> runs_ns;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                runs_ns[r.run_name.function_name].push_back(r.GetAdjustedRealTime() / points_per_line);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> median_ns_per_point() const {
        std::map<std::string, double> m;
        for (auto [name, times] : runs_ns) {
            std::sort(times.begin(), times.end());
            const std::size_t n = times.size();
            m[name] = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
        }
        return m;
    }
};

std::map<std::string, double> read_instructions(const std::string& file) {
    std::map<std::string, double> m;
    std::ifstream in(file);
    std::string name;
    double value;
    while (in >> name >> value) m[name] = value;
    return m;
}

void print_table(paths& p, const std::vector<workload>& loads, const std::map<std::string, double>& ns,
                 const std::map<std::string, double>& instructions) {
    const auto get = [](const std::map<std::string, double>& m, const std::string& k) {
        const auto it = m.find(k);
        return it == m.end() ? -1.0 : it->second;
    };
    std::printf("\nPer input point, %d-point polylines, miter joints for meshpanel (c-: the compact geometry);\n"
                "ratios are to imgui-geo, ImGui's geometric path (imgui-tex: its textured one, where its\n"
                "default flags take it; at width 2.5 that is the geometric one again).\n",
                points_per_line);
    std::printf("%-10s %5s  %-9s %9s %8s %9s %8s %9s %7s %7s\n", "workload", "width", "path", "instr/pt",
                "ratio", "ns/pt", "ratio", "bytes/pt", "ratio", "draws");
    for (const workload& w : loads)
        for (double width : widths) {
            const std::string peer = case_name(peer_path, w, width);
            const output_size peer_out = measure_output(p, peer_path, w, width);
            for (int path = 0; path < path_count; ++path) {
                const std::string name = case_name(path, w, width);
                const output_size out = measure_output(p, path, w, width);
                const double ins = get(instructions, name), t = get(ns, name);
                std::printf("%-10s %5g  %-9s %9.0f %8.1f %9.1f %8.1f %9.0f %7.1f %7.0f\n", w.name, width,
                            path_names[path], ins, ins / get(instructions, peer), t, t / get(ns, peer),
                            out.bytes_per_point, out.bytes_per_point / peer_out.bytes_per_point, out.draws);
            }
        }
    if (instructions.empty()) std::printf("(instr/pt -1: run under callgrind with `make bench`)\n");
}

int run_timings(int argc, char** argv, const std::string& instructions_file) {
    const std::vector<workload> loads = make_workloads();
    paths p;
    for (int path = 0; path < path_count; ++path)
        for (const workload& w : loads)
            for (double width : widths)
                benchmark::RegisterBenchmark(case_name(path, w, width).c_str(), [&p, path, &w, width](benchmark::State& s) {
                    for (auto _ : s) {
                        p.run(path, w, width);
                        benchmark::ClobberMemory();
                    }
                    s.SetItemsProcessed(s.iterations() * points_per_line);
                })->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    collecting_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::map<std::string, double> ns_per_point = reporter.median_ns_per_point();
    for (auto& entry : ns_per_point) entry.second *= 1000;  // the runs report microseconds
    print_table(p, loads, ns_per_point, read_instructions(instructions_file));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const imgui_setup imgui;
    std::string instructions_file;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "--instructions=", 15) == 0) return count_instructions(a + 15);
        if (std::strncmp(a, "--table-with=", 13) == 0) instructions_file = a + 13;
    }
    return run_timings(argc, argv, instructions_file);
}
