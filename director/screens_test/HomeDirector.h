#pragma once
#include <gtest/gtest.h>

#include "director/test/DirectorRig.h"
#include "performers/RunnerView.h"

namespace vestrel::test {

// A director at home after its first frame, with the progress records loaded.
class HomeDirector : public ::testing::Test {
protected:
    FixedCourseDemo* d = nullptr;
    void SetUp() override {
        StartEngine();
        d = CreateDirector();
        Frame();
        ASSERT_TRUE(d->IsHome);
    }
    void TearDown() override {
        RunnerCatalog::ClearOta();
        Scene::Clear();
    }
};

}  // namespace vestrel::test
