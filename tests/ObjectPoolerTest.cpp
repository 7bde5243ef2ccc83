/*
 * Drives a pooler of "Coin" copies through building, taking, giving back and rebuilding, and
 * checks where each copy is and whether it is active. A test sets poolSize, calls Initilize, then
 * steps the engine, because the build is spread over frames. GetPool takes from the front of
 * poolList and SetPool adds at its back, so the tests read the list as a queue. Copies are also
 * counted across the whole scene, which shows those that have left the list or outlived a rebuild.
 */
#include "game/world/ObjectPooler.h"

#include <glm/gtc/quaternion.hpp>

#include "support/EngineFixture.h"

using namespace eng;
using pelko::ObjectPooler;
using pelko::test::EngineTest;
using pelko::test::ExpectVec;

class ObjectPoolerTest : public EngineTest {
protected:
    void SetUp() override {
        Template t;
        t.name = "Coin";
        t.position = {5, 5, 0};  // copies go to the world origin, not here
        t.rotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
        engine.Templates().Register(t);
        GameObject* host = scene.CreateObject("pooler");
        // The host stands off the origin, so a copy placed at a local zero would read as (10, 0,
        // 0) and fail the position checks.
        host->transform().SetPosition({10, 0, 0});
        pooler = host->AddComponent<ObjectPooler>();
        pooler->PoolObject = "Coin";
    }

    std::vector<GameObject*> Idle() const {
        std::vector<GameObject*> out;
        for (const auto& h : pooler->poolList) out.push_back(h.Get());
        return out;
    }

    // Starts from the scene's roots rather than the container, so copies taken and moved elsewhere
    // still count.
    size_t LiveCoins() const {
        size_t n = 0;
        for (GameObject* root : scene.Roots()) n += CountCoins(root);
        return n;
    }
    static size_t CountCoins(GameObject* o) {
        size_t n = o->name() == "Coin" ? 1 : 0;
        for (Transform* c : o->transform().Children()) n += CountCoins(&c->gameObject());
        return n;
    }

    ObjectPooler* pooler = nullptr;
};

TEST_F(ObjectPoolerTest, BuildsOneInactiveCopyPerFrameUnderItsContainer) {
    pooler->poolSize = 3;
    pooler->Initilize();
    ASSERT_TRUE(pooler->PoolerParent);
    GameObject* container = pooler->PoolerParent.Get();
    EXPECT_EQ(container->name(), "Parent");
    EXPECT_EQ(container->Parent(), &pooler->gameObject());
    // Read before any frame has run: the first copy is made inside Initilize itself, which gives
    // the leading 1 in {1, 2, 3, 3}.
    std::vector<size_t> sizes{pooler->poolList.size()};
    for (int i = 0; i < 3; ++i) {
        engine.Step();
        sizes.push_back(pooler->poolList.size());
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{1, 2, 3, 3}));
    EXPECT_FALSE(pooler->IsBuilding());
    for (GameObject* copy : Idle()) {
        EXPECT_FALSE(copy->activeSelf());
        EXPECT_EQ(copy->Parent(), container);
        ExpectVec(copy->transform().Position(), {0, 0, 0});
        // The template's rotation is kept although its position is not.
        EXPECT_NEAR(copy->transform().EulerAngles().z, 30.0f, 1e-3f);
    }
}

TEST_F(ObjectPoolerTest, TakingWhileBuildingGivesTheCopiesMadeSoFarThenNewOnes) {
    pooler->poolSize = 3;
    pooler->Initilize();
    GameObject* first = Idle().front();
    EXPECT_EQ(pooler->GetPool(), first);
    EXPECT_FALSE(first->activeSelf());  // handed out unchanged: the caller activates it

    GameObject* extra = pooler->GetPool();  // nothing idle: a new copy, active, not pooled
    ASSERT_NE(extra, nullptr);
    EXPECT_NE(extra, first);
    EXPECT_TRUE(extra->activeSelf());
    EXPECT_EQ(extra->Parent(), pooler->PoolerParent.Get());
    ExpectVec(extra->transform().Position(), {0, 0, 0});
    EXPECT_TRUE(pooler->poolList.empty());

    engine.Step();  // the build goes on
    ASSERT_EQ(pooler->poolList.size(), 1u);
    GameObject* second = Idle().front();
    EXPECT_EQ(pooler->GetPool(), second);
    engine.RunFrames(3);
    // The build counts the copies it has made, not those now idle. With two of the three taken, it
    // stops at one in the list instead of refilling to three.
    EXPECT_EQ(pooler->poolList.size(), 1u);
    // Three built copies and the extra one, which does not use up a place in the build.
    EXPECT_EQ(LiveCoins(), 4u);
}

TEST_F(ObjectPoolerTest, GivenBackCopiesComeOutAfterEveryCopyIdleBeforeThem) {
    pooler->poolSize = 3;
    pooler->Initilize();
    engine.RunFrames(3);
    GameObject* a = pooler->GetPool();
    GameObject* b = pooler->GetPool();
    GameObject* c = Idle().front();
    GameObject* elsewhere = scene.CreateObject("elsewhere");
    // Both are moved and activated first, so that SetPool has a parent and an active state to
    // undo.
    for (GameObject* o : {a, b}) {
        o->transform().SetParent(&elsewhere->transform());
        o->SetActive(true);
    }
    // b goes back before a, the reverse of how they were taken, so the expected {c, b, a} can only
    // come from the order of return.
    pooler->SetPool(b);
    pooler->SetPool(a);
    pooler->SetPool(a);  // given back twice: still pooled once
    EXPECT_EQ(Idle(), (std::vector<GameObject*>{c, b, a}));
    for (GameObject* o : {a, b}) {
        EXPECT_FALSE(o->activeSelf());
        EXPECT_EQ(o->Parent(), pooler->PoolerParent.Get());
    }
    EXPECT_EQ(pooler->GetPool(), c);
    EXPECT_EQ(pooler->GetPool(), b);
    EXPECT_EQ(pooler->GetPool(), a);
    // The list is empty by now. Had the second SetPool(a) added another entry, a would be handed
    // out here to a second user.
    EXPECT_NE(pooler->GetPool(), a);
}

TEST_F(ObjectPoolerTest, RebuildingDestroysTheOldContainerWithItsIdleCopiesOnly) {
    pooler->poolSize = 3;
    pooler->Initilize();
    engine.RunFrames(3);
    // Handles rather than raw pointers, since they can still be tested after the object they refer
    // to is destroyed.
    Handle<GameObject> oldContainer = pooler->PoolerParent;
    Handle<GameObject> placed = pooler->GetPool();  // moved away by its user
    GameObject* elsewhere = scene.CreateObject("elsewhere");
    placed->transform().SetParent(&elsewhere->transform());
    // An active copy under the old container must survive that container's destruction with its
    // world position unchanged.
    Handle<GameObject> leftInside = pooler->GetPool();  // in use but still in the container
    leftInside->SetActive(true);
    leftInside->transform().SetPosition({3, 4, 0});
    Handle<GameObject> idle = Idle().front();

    pooler->Initilize();
    EXPECT_NE(pooler->PoolerParent.Get(), oldContainer.Get());
    engine.Step();
    EXPECT_FALSE(oldContainer);
    EXPECT_FALSE(idle);
    ASSERT_TRUE(placed);
    ASSERT_TRUE(leftInside);
    EXPECT_EQ(placed->Parent(), elsewhere);
    EXPECT_TRUE(leftInside->activeInHierarchy());
    ExpectVec(leftInside->transform().Position(), {3, 4, 0});
    engine.RunFrames(3);
    EXPECT_EQ(pooler->poolList.size(), 3u);
    // The three new idle copies plus the two in use from the first build.
    EXPECT_EQ(LiveCoins(), 5u);
}

TEST_F(ObjectPoolerTest, RebuildingMidwayAbandonsTheFirstBuild) {
    pooler->poolSize = 4;
    pooler->Initilize();
    engine.Step();
    // The first build has made two of its four copies here. If it went on beside the second, or
    // left its copies behind, more than four coins would be counted below.
    pooler->Initilize();
    engine.RunFrames(6);
    EXPECT_EQ(pooler->poolList.size(), 4u);
    EXPECT_EQ(LiveCoins(), 4u);
}

TEST_F(ObjectPoolerTest, UnknownTemplateIsReportedAndNothingIsMade) {
    pooler->PoolObject = "NoSuchCoin";
    pooler->poolSize = 2;
    // The capture must exist before Initilize, where the unknown name can first be reported.
    LogCapture capture;
    pooler->Initilize();
    engine.RunFrames(2);
    EXPECT_TRUE(pooler->poolList.empty());
    // An empty list normally leads to a new copy, but without a template there is nothing to copy
    // and the caller gets null.
    EXPECT_EQ(pooler->GetPool(), nullptr);
    EXPECT_TRUE(capture.Contains("NoSuchCoin", LogLevel::Error));
}
