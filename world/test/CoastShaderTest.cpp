#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/render/Shader.h"
#include "world/WorldFactories.h"
#include "world/test/WorldTestKit.h"

namespace vestrel {

using CoastShaderTest = WorldTest;

// A world shader that ships is used as it is; one that is missing leaves
// its materials on the lit shader, with a warning, rather than undrawn.
TEST_F(CoastShaderTest, MissingWorldShaderFallsBackToLitWithAWarning) {
    Shader* bay = WorldFactories::CoastShader("Coast/Bay");
    ASSERT_TRUE(bay);
    EXPECT_EQ(bay->name(), "Coast/Bay");

    int warnings = 0;
    int listener = Log::AddListener([&](LogLevel level, const std::string& message) {
        if (level == LogLevel::Warning && message.find("Coast/NoSuchWater") != std::string::npos) ++warnings;
    });
    Shader* fallback = WorldFactories::CoastShader("Coast/NoSuchWater");
    Log::RemoveListener(listener);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->name(), "lit");
    EXPECT_GE(warnings, 1);
}

}  // namespace vestrel
