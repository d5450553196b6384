#pragma once
// A fresh engine per test (virtual clock), and the core's class-wide state reset after it.
#include "core/ston_base.h"
#include "platform/scene/engine.h"

#include <gtest/gtest.h>

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::Engine::Init({});
        StonBase::ResetForTests();
    }
    void TearDown() override {
        pf::Engine::Shutdown();
        StonBase::ResetForTests();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) pf::Engine::Step();
    }
};
