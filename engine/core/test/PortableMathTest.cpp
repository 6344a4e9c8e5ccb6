#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "engine/core/PortableMath.h"

using namespace vestrel;

// Arguments on which the C library's float functions give another last bit
// on x86-64 than on arm64; the portable ones must give these bits on both
// (the test runs on each in CI).
TEST(PortableMath, SameBitsOnEveryMachine) {
    struct Case {
        const char* name;
        float result;
        std::uint32_t bits;
    };
    const Case cases[] = {
        {"Acos", PortableMath::Acos(-0x1.233aap-1f), 0x400b4123},
        {"Asin", PortableMath::Asin(0x1.8fd424p-2f), 0x3ecd60bd},
        {"Tan", PortableMath::Tan(-0x1.1f1568p+1f), 0x3fa0e330},
        {"Atan2", PortableMath::Atan2(0x1.2e976p+0f, 0x1.605efp+1f), 0x3ecfa5cf},
        {"Atan", PortableMath::Atan(0x1.0f5288p+2f), 0x3fab693b},
    };
    for (const Case& c : cases) EXPECT_EQ(std::bit_cast<std::uint32_t>(c.result), c.bits) << c.name;
}
