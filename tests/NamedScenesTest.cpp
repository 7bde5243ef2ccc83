// Scenes by name: a load waits for the end of the frame, builds the named scene alone, returns
// to the main one, and always starts at time scale 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

namespace {

using eng::GameObject;
using eng::Handle;
using eng::Scene;
using eng::Time;

// Registers a main scene and a scene named "relax", each creating one object of its own, so the
// object found tells which builder ran last.
class NamedScenesTest : public pelko::test::EngineTest {
protected:
    void SetUp() override {
        engine.SetSceneBuilder([this](Scene& s) {
            built.push_back("main");
            s.CreateObject("quiz");
        });
        engine.AddScene("relax", [this](Scene& s) {
            built.push_back("relax");
            s.CreateObject("head");
        });
        // Without a name the main scene is built at once; the tests find "quiz" before any Step.
        engine.LoadScene();
    }
    // One entry for each builder run, in order, so reloads and unwanted rebuilds show up.
    std::vector<std::string> built;
};

TEST_F(NamedScenesTest, ANamedLoadReplacesTheSceneAtTheEndOfTheFrameAndReturns) {
    // The handle turns false once its object is destroyed, which shows exactly when the old scene
    // goes.
    Handle<GameObject> quiz = scene.Find("quiz");
    ASSERT_TRUE(quiz);
    EXPECT_TRUE(engine.LoadScene("relax"));
    EXPECT_TRUE(engine.SceneLoadPending());
    EXPECT_TRUE(quiz) << "the old scene lives until its frame ends";
    engine.Step();
    EXPECT_FALSE(quiz);
    EXPECT_EQ(engine.CurrentSceneName(), "relax");
    EXPECT_NE(scene.Find("head"), nullptr);
    // One object in total means the old scene was replaced, not kept beside the new one.
    EXPECT_EQ(scene.ObjectCount(), 1u);

    // A reload rebuilds the named scene, not the main one.
    engine.ReloadScene();
    engine.Step();
    EXPECT_EQ(built, (std::vector<std::string>{"main", "relax", "relax"}));

    engine.LoadMainScene();
    engine.Step();
    // The main scene goes by the empty name.
    EXPECT_EQ(engine.CurrentSceneName(), "");
    EXPECT_NE(scene.Find("quiz"), nullptr);
    EXPECT_EQ(scene.Find("head"), nullptr);
    EXPECT_EQ(scene.ObjectCount(), 1u);
}

TEST_F(NamedScenesTest, AnUnknownNameIsRefusedAndChangesNothing) {
    eng::LogCapture log;
    EXPECT_FALSE(engine.LoadScene("nowhere"));
    EXPECT_FALSE(engine.SceneLoadPending());
    // A step is run so that a load wrongly left waiting would take effect and be noticed.
    engine.Step();
    EXPECT_NE(scene.Find("quiz"), nullptr);
    EXPECT_EQ(built.size(), 1u);
    EXPECT_TRUE(log.Contains("nowhere"));
}

TEST_F(NamedScenesTest, EveryLoadStartsAtTimeScaleOne) {
    // The unary plus turns each lambda into a plain function pointer, giving the list a single
    // element type.
    for (auto load :
         {+[](eng::Engine& e) { e.LoadScene("relax"); }, +[](eng::Engine& e) { e.ReloadScene(); },
          +[](eng::Engine& e) { e.LoadMainScene(); }}) {
        // Set again in each round, so the 1 left by the previous load cannot satisfy the check.
        Time::SetTimeScale(0.25f);
        load(engine);
        engine.Step();
        EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    }
}

}  // namespace
