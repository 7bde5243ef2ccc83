#pragma once
// A headless engine with one object, for tests that drive frames by hand.
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace pelko::test {

inline void ExpectVec(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A component whose callbacks are given as lambdas.
class Probe : public eng::Component {
public:
    std::function<void()> onAwake, onEnable, onStart, onUpdate, onLate, onDisable, onDestroy;
    void Awake() override { if (onAwake) onAwake(); }
    void OnEnable() override { if (onEnable) onEnable(); }
    void Start() override { if (onStart) onStart(); }
    void Update() override { if (onUpdate) onUpdate(); }
    void LateUpdate() override { if (onLate) onLate(); }
    void OnDisable() override { if (onDisable) onDisable(); }
    void OnDestroy() override { if (onDestroy) onDestroy(); }
};

// Records the moment of each phase, so tests can check frame order.
class PhaseRecorder : public eng::System {
public:
    explicit PhaseRecorder(std::vector<std::string>& log) : log_(log) {}
    void AfterRoutines() override { log_.push_back("tweens"); }
    void Render() override { log_.push_back("render"); }

private:
    std::vector<std::string>& log_;
};

class EngineTest : public ::testing::Test {
protected:
    eng::Engine engine;
    eng::Scene& scene = engine.GetScene();
};

}  // namespace pelko::test
