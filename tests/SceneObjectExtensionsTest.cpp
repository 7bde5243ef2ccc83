/*
 * Checks that setting a layer or tag recursively reaches an object's whole subtree, inactive parts
 * included, and leaves its ancestors and sibling branches alone.
 */
#include "game/meta/SceneObjectExtensions.h"

#include "support/EngineFixture.h"

using namespace eng;
using pelko::SceneObjectExtensions;
using pelko::test::EngineTest;

class SceneObjectExtensionsTest : public EngineTest {
protected:
    // outer -> root -> (a -> a1, b); only root's subtree is changed.
    void SetUp() override {
        outer = scene.CreateObject("outer");
        root = outer->AddChild("root");
        a = root->AddChild("a");
        a1 = a->AddChild("a1");
        b = root->AddChild("b");
        a1->SetActive(false);  // inactive descendants change too
    }
    GameObject *outer, *root, *a, *a1, *b;
};

TEST_F(SceneObjectExtensionsTest, LayerAndTagReachEveryDescendantAndNothingAbove) {
    SceneObjectExtensions::SetLayerRecursively(root, 9);
    SceneObjectExtensions::SetTagRecursively(root, "Finish");
    for (GameObject* o : {root, a, a1, b}) {
        EXPECT_EQ(o->layer(), 9) << o->name();
        EXPECT_EQ(o->tag(), "Finish") << o->name();
    }
    // Never set in this test, so these are the values a new object starts with.
    EXPECT_EQ(outer->layer(), 0);
    EXPECT_EQ(outer->tag(), "Untagged");

    // Starting lower down, a1 takes the new layer while the sibling branch b keeps the 9 from
    // before.
    SceneObjectExtensions::SetLayerRecursively(a, 4);
    EXPECT_EQ(a1->layer(), 4);
    EXPECT_EQ(b->layer(), 9);
}

TEST_F(SceneObjectExtensionsTest, AbsentObjectDoesNothing) {
    SceneObjectExtensions::SetLayerRecursively(nullptr, 9);
    SceneObjectExtensions::SetTagRecursively(nullptr, "Finish");
    // With no object to start from, a call must not fall back on others in the scene.
    EXPECT_EQ(root->layer(), 0);
    EXPECT_EQ(root->tag(), "Untagged");
}
