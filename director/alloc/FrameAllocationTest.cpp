// Once a screen is warm, a frame (game, render on the null backend and GUI)
// takes nothing from the heap: every allocation of the process is counted
// while the frames run. A failure lists where the first ones came from.
#include <execinfo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/core/Clock.h"
#include "screens/HudIcons.h"
#include "director/test/DirectorRig.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long long> allocations{0};

// The call stacks of the first allocations counted, for the failure message.
constexpr int KeptStacks = 12, StackDepth = 14;
void* stacks[KeptStacks][StackDepth];
int stackSizes[KeptStacks];

void Note() {
    if (!counting.load(std::memory_order_relaxed)) return;
    long long n = allocations.fetch_add(1, std::memory_order_relaxed);
    if (n < KeptStacks) {
        counting = false;  // backtrace itself must not count
        stackSizes[n] = backtrace(stacks[n], StackDepth);
        counting = true;
    }
}

void* Allocate(std::size_t size) {
    Note();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

// GCC takes the malloc/free pair of these replacements for a mismatch with new/delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    Note();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    Note();
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace vestrel;

namespace {

constexpr int WarmUpFrames = 90;
constexpr int CountedFrames = 60;

// Allocations over the counted frames of a screen already shown for a while.
long long AllocationsPerFrames() {
    void* warm[2];
    backtrace(warm, 2);  // its first call loads the unwinder, which allocates
    for (int i = 0; i < WarmUpFrames; ++i) test::Frame(1.0 / 60.0);
    allocations = 0;
    counting = true;
    for (int i = 0; i < CountedFrames; ++i) test::Frame(1.0 / 60.0);
    counting = false;
    long long counted = allocations.load();
    for (int i = 0; i < KeptStacks && i < counted; ++i) {
        std::fprintf(stderr, "allocation %d:\n", i + 1);
        backtrace_symbols_fd(stacks[i] + 2, stackSizes[i] - 2, 2);
    }
    return counted;
}

FixedCourseDemo* HomeWithSquad(int width, int height) {
    test::StartEngine(true, width, height);
    // Idle income counts wall seconds: a slow machine would see the supply
    // figure change in the counted frames, a new string with new glyphs.
    Clock::SetUtcSource([at = Clock::UtcNowSeconds()] { return at; });
    Log::SetConsoleEnabled(false);
    FixedCourseDemo* director = test::CreateDirector();
    director->squad = SquadLineup::Default(3);
    director->ReturnHome();
    test::Frame();
    return director;
}

struct ScreenSize {
    int width, height;
};

class WarmFrameAllocations : public testing::TestWithParam<ScreenSize> {
protected:
    void TearDown() override {
        Scene::Clear();
        HudIcons::Cache.clear();
        Clock::ResetUtcSource();
    }
};

TEST_P(WarmFrameAllocations, HomeLobby) {
    FixedCourseDemo* director = HomeWithSquad(GetParam().width, GetParam().height);
    ASSERT_TRUE(director->IsHome);
    EXPECT_EQ(AllocationsPerFrames(), 0) << "heap allocations in " << CountedFrames << " warm home frames";
}

TEST_P(WarmFrameAllocations, MapHubCourses) {
    FixedCourseDemo* director = HomeWithSquad(GetParam().width, GetParam().height);
    director->mapHub.OpenWorldTourHub(FixedCourseDemo::MapHubTab::Courses);
    EXPECT_EQ(AllocationsPerFrames(), 0) << "heap allocations in " << CountedFrames << " warm map hub frames";
}

INSTANTIATE_TEST_SUITE_P(Screens, WarmFrameAllocations,
                         testing::Values(ScreenSize{1170, 2532}, ScreenSize{2532, 1170}),
                         [](const testing::TestParamInfo<ScreenSize>& info) {
                             return info.param.width < info.param.height ? "Portrait" : "Landscape";
                         });

}  // namespace
