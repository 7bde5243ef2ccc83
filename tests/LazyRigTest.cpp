// Rigs are read when a template first shows them: a launch reads the few its start screen
// draws, a boss's rig is read when the boss first comes, and a bad file is reported once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/Armature.h"
#include "engine/anim/LazyRig.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "tests/support/QuizHarness.h"
#include "tests/support/TempDir.h"

namespace {

const std::filesystem::path kRigs = std::filesystem::path(PELKO_SOURCE_DIR) / "assets/rigs";

TEST(LazyRigTest, ReadsItsFileOnceWhenFirstNeededAndCopiesShareIt) {
    const long before = eng::LazyRig::LoadCount();
    eng::LazyRig rig(kRigs / "lari.json");
    const eng::LazyRig copy = rig;
    EXPECT_FALSE(copy.loaded());
    EXPECT_EQ(eng::LazyRig::LoadCount(), before);

    const eng::LazyRig::Ptr& first = rig.Get();
    ASSERT_TRUE(first);
    EXPECT_TRUE(copy.loaded());
    EXPECT_EQ(copy.Get(), first);
    EXPECT_FALSE(rig->bones.empty());
    EXPECT_EQ(eng::LazyRig::LoadCount(), before + 1);
}

TEST(LazyRigTest, AFileThatIsNoRigIsReportedOnceAndReadsAsNone) {
    pelko::test::TempDir dir;
    struct Case {
        const char* name;
        std::filesystem::path file;
    };
    std::ofstream(dir.Path() / "broken.json") << "{ not json";
    const Case cases[] = {{"missing", dir.Path() / "absent.json"},
                          {"not JSON", dir.Path() / "broken.json"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        eng::LazyRig rig(c.file, [&](const std::string& what) { errors.push_back(what); });
        EXPECT_FALSE(rig);
        EXPECT_FALSE(rig.Get());
        EXPECT_EQ(errors.size(), 1u);
        // An armature given no rig draws nothing, as with a rig that failed to load before.
        eng::Engine engine;
        auto* arm = engine.GetScene().CreateObject("o")->AddComponent<eng::Armature>(rig.Get());
        EXPECT_FALSE(arm->HasAnimation("idle"));
    }
}

// The quiz at its start screen has read the hero and the scenery it shows, not the bosses nor
// the other subjects' scenery; a boss built later reads its own rig then.
TEST(LazyRigTest, TheStartScreenReadsOnlyTheRigsItShows) {
    const long before = eng::LazyRig::LoadCount();
    auto quiz = pelko::test::OpenQuiz();
    ASSERT_TRUE(quiz.WaitForContent());
    quiz.engine().RunSeconds(2.0f);
    const long atStart = eng::LazyRig::LoadCount() - before;
    EXPECT_GT(atStart, 0);
    EXPECT_LT(atStart, 20) << atStart;  // of some eighty rigs that templates hold

    eng::GameObject* alien = quiz.engine().GetScene().Instantiate("Alien");
    ASSERT_NE(alien, nullptr);
    EXPECT_GT(eng::LazyRig::LoadCount() - before, atStart);
    auto* arm = alien->GetComponent<eng::Armature>();
    ASSERT_NE(arm, nullptr);
    EXPECT_TRUE(arm->HasAnimation("idle") || arm->HasAnimation("Idle"));
}

}  // namespace
