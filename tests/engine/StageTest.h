// Shared fixture: a clean director running one empty scene, stepped at a fixed 60 frames a second.
#pragma once

#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/Scene.h"

class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { eng::Director::getInstance()->reset(); }
    // Steps `n` whole frames of `dt` seconds.
    static void ticks(int n, float dt = 1.f / 60) {
        for (int i = 0; i < n; ++i) {
            eng::Director::getInstance()->tick(dt);
        }
    }

    eng::RefPtr<eng::Scene> scene;
};
