/*
 * Checks the static frame clock over a few hand-fed steps, and that wall-clock time can be
 * replaced by a test function and restored.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Time.h"

using namespace vestrel;

TEST(Time, FramesAdvanceScaledAndUnscaledClocks) {
    Time::Reset();
    Time::BeginFrame(0.02);
    Time::SetTimeScale(0.5f);
    Time::BeginFrame(0.02);
    EXPECT_EQ(Time::frameCount(), 2);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.01f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.02f);
    // The first step ran at scale 1 and the second at 0.5, so 0.02 + 0.01 = 0.03.
    EXPECT_DOUBLE_EQ(Time::timeAsDouble(), 0.03);
    EXPECT_DOUBLE_EQ(Time::unscaledTimeAsDouble(), 0.04);
    // A long hitch is capped for the scaled clock only; bad steps count as zero.
    Time::SetTimeScale(1);
    Time::BeginFrame(2.0);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 2.0f);
    Time::BeginFrame(-1);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    // The clock is static, so its time and scale would otherwise outlast this case.
    Time::Reset();
}

TEST(Clock, UtcSourceIsInjectable) {
    Clock::SetUtcSource([] { return std::int64_t{1700000000}; });
    EXPECT_EQ(Clock::UtcNowSeconds(), 1700000000);
    Clock::ResetUtcSource();
    EXPECT_GT(Clock::UtcNowSeconds(), 1700000000);
}
