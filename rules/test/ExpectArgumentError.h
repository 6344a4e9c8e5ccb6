#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/ArgumentError.h"

// Fails unless `call` raises an ArgumentError naming `param`.
inline void ExpectError(const char* param, const std::function<void()>& call) {
    try {
        call();
        ADD_FAILURE() << "no error for " << param;
    } catch (const vestrel::ArgumentError& e) {
        EXPECT_EQ(e.ParamName(), param);
    }
}
