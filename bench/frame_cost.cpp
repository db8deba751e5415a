// The cost of one frame of the animation without a window: stepping the four
// tracks and drawing (erase and new line, and their mirrored copies), beside a
// plain loop that writes exactly the same pixels in the same colors. Their
// ratio is what the line drawing costs over the memory writes it must make.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation.h"
#include "core/random.h"
#include "display.h"
#include "screen_platform.h"
#include "services/services.h"

namespace {

// A cycle of frames (two laps of speed changes), replayed from the same start
// every time; short enough that the plain loop's list of writes stays in cache.
constexpr int kCycleFrames = 200;

void start_cycle(bool symmetric) {
    tracks = LineTracks{};
    drawing = DrawingState{};
    main_loop = MainLoopState{};
    drawing.horizontal_symmetry = drawing.vertical_symmetry = symmetric ? 1 : 0;
    services::g_random_state = core::kRandomStart;
    set_video_mode(kGraphicsMode);
    set_logical_origin(320, 240);
}

// One frame as the main loop runs it, with the batch start every tenth frame.
// The clock moves a second at each reading, so the frame wait ends at once.
void animation_frame(int frame) {
    if (frame % kFramesPerBatch == 0) {
        if (tracks.head_slot == 1 || tracks.head_slot == kHeadPastRing) vary_all_increments();
        choose_batch_color();
    }
    run_frame();
}

// A pixel write packed in 32 bits: offset into the pixel array, then the color.
using Write = uint32_t;
constexpr int kColorBits = 4;

// The pixels each frame of a cycle writes, found by drawing each recorded
// segment alone over a sentinel and looking where it changed.
std::vector<std::vector<Write>> frame_writes(bool symmetric) {
    std::vector<std::vector<bench::Segment>> segments(kCycleFrames);
    start_cycle(symmetric);
    for (int f = 0; f < kCycleFrames; ++f) {
        bench::g_record = &segments[f];
        animation_frame(f);
    }
    bench::g_record = nullptr;

    auto scratch = std::make_unique<core::Screen>();
    core::screen_reset(*scratch);
    core::screen_set_origin(*scratch, 320, 240);
    std::memset(scratch->pixels, 0xFF, sizeof scratch->pixels);
    std::vector<std::vector<Write>> writes(kCycleFrames);
    for (int f = 0; f < kCycleFrames; ++f) {
        for (const auto& s : segments[f]) {
            core::screen_set_color(*scratch, s.color);
            core::screen_move_to(*scratch, s.x1, s.y1);
            core::screen_line_to(*scratch, s.x2, s.y2);
            const int x0 = std::max(0, std::min(s.x1, s.x2) + 320);
            const int x1 = std::min(core::kScreenWidth - 1, std::max(s.x1, s.x2) + 320);
            const int y0 = std::max(0, std::min(s.y1, s.y2) + 240);
            const int y1 = std::min(core::kScreenHeight - 1, std::max(s.y1, s.y2) + 240);
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    uint8_t& p = scratch->pixels[y][x];
                    if (p == 0xFF) continue;
                    writes[f].push_back(static_cast<uint32_t>(y * core::kScreenWidth + x) << kColorBits | p);
                    p = 0xFF;
                }
            }
        }
    }
    return writes;
}

void BM_AnimationFrame(benchmark::State& state) {
    const bool symmetric = state.range(0) != 0;
    start_cycle(symmetric);
    int frame = 0;
    for (auto _ : state) {
        animation_frame(frame);
        if (++frame == kCycleFrames) {
            frame = 0;
            start_cycle(symmetric);
        }
        benchmark::DoNotOptimize(services::g_screen.pixels);
    }
}

void BM_PlainLoop(benchmark::State& state) {
    const bool symmetric = state.range(0) != 0;
    const auto writes = frame_writes(symmetric);
    size_t pixels = 0;
    for (const auto& w : writes) pixels += w.size();
    uint8_t* screen = &services::g_screen.pixels[0][0];
    std::memset(screen, 0, sizeof services::g_screen.pixels);
    int frame = 0;
    for (auto _ : state) {
        for (const Write w : writes[frame]) screen[w >> kColorBits] = w & ((1u << kColorBits) - 1);
        if (++frame == kCycleFrames) {
            frame = 0;
            std::memset(screen, 0, sizeof services::g_screen.pixels);
        }
        benchmark::DoNotOptimize(screen);
        benchmark::ClobberMemory();
    }
    state.counters["pixels/frame"] = static_cast<double>(pixels) / kCycleFrames;
}

BENCHMARK(BM_AnimationFrame)->ArgName("both_mirrors")->Arg(0)->Arg(1);
BENCHMARK(BM_PlainLoop)->ArgName("both_mirrors")->Arg(0)->Arg(1);

// Prints the usual table, then each animation time over its plain loop's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.run_type == Run::RT_Iteration) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* arg : {"0", "1"}) {
            const std::string a = std::string("BM_AnimationFrame/both_mirrors:") + arg;
            const std::string p = std::string("BM_PlainLoop/both_mirrors:") + arg;
            if (times_.count(a) == 0 || times_.count(p) == 0) continue;
            std::printf("%s: animation frame %.0f ns, plain loop %.0f ns, ratio %.2f\n",
                        arg[0] == '0' ? "no symmetry" : "both symmetries", times_[a], times_[p],
                        times_[a] / times_[p]);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    bench::use_screen_platform();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
