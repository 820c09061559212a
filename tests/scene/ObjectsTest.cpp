/*
 * Checks object handles, destruction, lookups, layers and tags, and Transform maths on small
 * hierarchies built in code. The tests share the fixture's Make, Step and log: Make builds the
 * tree, Step lets delayed destruction happen, and the log shows which calls were refused. Marker
 * components carry an Id, so that the results of a lookup can be told apart and their order
 * compared. The component lookups downwards skip inactive objects by default, and passing true
 * includes them.
 */
#include "engine/core/Mathf.h"
#include "engine/scene/Reflect.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

class Marker : public Component {
public:
    int Id = 0;
};

}  // namespace

BRAWLER_COMPONENT(Marker, Component) { r.Field("Id", &Marker::Id); }

namespace {

using ObjectsTest = test::SceneFixture;

TEST_F(ObjectsTest, RefTestsFalseOnceItsTargetIsDestroyed) {
    GameObject* a = Make("A");
    Ref<GameObject> ra(a);
    Ref<Marker> rm(a->AddComponent<Marker>());
    Ref<Transform> rt(a->transform());
    EXPECT_TRUE(ra && rm && rt);
    // Steps are 1/60 s: two make 0.033 s, short of 0.05 s, and four make 0.067 s, past it. Three
    // would land right on the limit, where rounding decides.
    Destroy(a, 0.05f);
    Step(2);  // not yet due
    EXPECT_TRUE(ra);
    Step(2);
    EXPECT_FALSE(ra);
    // Component and Transform handles end with their object, though just the object was passed to
    // Destroy.
    EXPECT_FALSE(rm);
    EXPECT_FALSE(rt);
    EXPECT_EQ(ra.get(), nullptr);

    // A new object in the freed slot must not revive the old handle.
    GameObject* b = Make("B");
    EXPECT_FALSE(ra);
    EXPECT_TRUE(Ref<GameObject>(b));
}

TEST_F(ObjectsTest, DestroyImmediateAndDestroyComponent) {
    GameObject* a = Make("A");
    Ref<Marker> m(a->AddComponent<Marker>());
    // Removes the component and leaves its object alive, which the GetComponent call below relies
    // on.
    Destroy(m.get());
    EXPECT_TRUE(m);  // goes at the end of the frame
    Step();
    EXPECT_FALSE(m);
    EXPECT_EQ(a->GetComponent<Marker>(), nullptr);

    Ref<GameObject> ra(a);
    // Takes effect within the call, so the handle is tested without a Step.
    DestroyImmediate(a);
    EXPECT_FALSE(ra);

    GameObject* c = Make("C");
    // Refused with a diagnostic, and the Transform stays attached to its object.
    DestroyImmediate(c->transform());
    EXPECT_TRUE(log.HasDiagnosticContaining("a Transform cannot be destroyed on its own"));
    EXPECT_TRUE(Ref<Transform>(c->transform()));
}

TEST_F(ObjectsTest, FindFirstOfTypeSkipsInactiveAndKeepsSceneOrder) {
    GameObject* root = Make("Root");
    GameObject* off = Make("Off", root->transform());
    off->AddComponent<Marker>()->Id = 1;
    off->SetActive(false);
    GameObject* second = Make("Second", root->transform());
    second->AddComponent<Marker>()->Id = 2;
    Make("Third")->AddComponent<Marker>()->Id = 3;

    ASSERT_NE(FindObjectOfType<Marker>(), nullptr);
    // Scene order is Off (1), Second (2), Third (3). Off is inactive, so the first one found is 2,
    // and with true it is 1.
    EXPECT_EQ(FindObjectOfType<Marker>()->Id, 2);
    EXPECT_EQ(FindObjectOfType<Marker>(true)->Id, 1);
    auto all = FindObjectsOfType<Marker>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->Id, 3);

    second->SetTag("Player");
    EXPECT_EQ(FindWithTag("Player"), second);
    off->SetTag("Player");
    EXPECT_EQ(FindGameObjectsWithTag("Player").size(), 1u);  // the inactive one is not found
    EXPECT_EQ(FindGameObject("Second"), second);
    EXPECT_EQ(FindGameObject("Root/Second"), second);
    EXPECT_EQ(FindGameObject("Off"), nullptr);
    EXPECT_EQ(scene->FindByPath("Root/Off"), off);  // scene-data lookups see inactive objects
}

TEST_F(ObjectsTest, ComponentLookupsUpAndDownTheHierarchy) {
    GameObject* root = Make("Root");
    root->AddComponent<Marker>()->Id = 10;
    GameObject* mid = Make("Mid", root->transform());
    GameObject* leaf = Make("Leaf", mid->transform());
    leaf->AddComponent<Marker>()->Id = 30;
    EXPECT_EQ(leaf->GetComponentInParent<Marker>()->Id, 30);  // itself first
    // Mid has no Marker, so the search climbs to Root and finds 10.
    EXPECT_EQ(mid->GetComponentInParent<Marker>()->Id, 10);
    EXPECT_EQ(mid->GetComponentInChildren<Marker>()->Id, 30);
    leaf->SetActive(false);
    EXPECT_EQ(mid->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(mid->GetComponentInChildren<Marker>(true)->Id, 30);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
}

TEST_F(ObjectsTest, ComponentsInChildrenSkipInactiveBranchesUnlessAskedFor) {
    // Root(1) -> A(2, 3 disabled) -> A1(4, inactive) -> A1a(5, active itself)
    //         -> B(6)
    GameObject* root = Make("Root");
    root->AddComponent<Marker>()->Id = 1;
    GameObject* a = Make("A", root->transform());
    a->AddComponent<Marker>()->Id = 2;
    a->AddComponent<Marker>()->Id = 3;
    // GetComponents returns them in the order they were added, so index 1 is the Marker with Id 3.
    a->GetComponents<Marker>()[1]->SetEnabled(false);
    GameObject* a1 = Make("A1", a->transform());
    a1->AddComponent<Marker>()->Id = 4;
    Make("A1a", a1->transform())->AddComponent<Marker>()->Id = 5;
    Make("B", root->transform())->AddComponent<Marker>()->Id = 6;
    a1->SetActive(false);
    auto ids = [](const std::vector<Marker*>& ms) {
        std::vector<int> out;
        for (Marker* m : ms) out.push_back(m->Id);
        return out;
    };
    // Depth first in child order; a disabled component on an active object still counts; an
    // inactive object hides its whole branch, even children that are active themselves.
    EXPECT_EQ(ids(root->GetComponentsInChildren<Marker>()), (std::vector<int>{1, 2, 3, 6}));
    EXPECT_EQ(ids(root->GetComponentsInChildren<Marker>(true)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ids(a->transform()->GetComponentsInChildren<Marker>()), (std::vector<int>{2, 3}));
    // Asked from inside the inactive branch: nothing, unless inactive ones are wanted.
    EXPECT_TRUE(a1->GetComponentsInChildren<Marker>().empty());
    EXPECT_EQ(ids(a1->GetComponentsInChildren<Marker>(true)), (std::vector<int>{4, 5}));
    // The object asked is now inactive itself, so its whole tree is hidden, its own Marker
    // included.
    root->SetActive(false);
    EXPECT_TRUE(root->GetComponentsInChildren<Marker>().empty());
}

TEST_F(ObjectsTest, LayersAndTagsAreChecked) {
    GameObject* a = Make("A");
    a->SetLayer(14);
    // A layer outside the range is refused and the old one, 14, stays.
    a->SetLayer(32);
    EXPECT_EQ(a->layer(), 14);
    EXPECT_TRUE(log.HasDiagnosticContaining("layer 32 is outside 0..31"));
    EXPECT_EQ(LayerMask::NameToLayer("Weapon"), 14);
    EXPECT_EQ(LayerMask::NameToLayer("Vehicle Mesh Collider"), 12);
    // Bits 0 and 9 give 1 + 512 = 513.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Walls"}).value, (1u << 0) | (1u << 9));
    EXPECT_EQ(a->tag(), "Untagged");
}

TEST_F(ObjectsTest, TransformHierarchyKeepsWorldPoseWhenAsked) {
    GameObject* parent = Make("P");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* child = Make("C");
    child->transform()->SetPosition({10, 0, 5});
    // With true, the local values are recomputed to hold the world pose: local scale drops to 0.5,
    // since 0.5 * 2 = 1 is the lossy scale.
    child->transform()->SetParent(parent->transform(), true);
    EXPECT_TRUE(child->transform()->position() == Vector3(10, 0, 5));
    // World +Z from the parent is its local -X (yaw 90 turns +Z to +X); scale 2 halves it.
    EXPECT_TRUE(child->transform()->localPosition() == Vector3(-2.5f, 0, 0));
    EXPECT_NEAR(child->transform()->lossyScale().x, 1.f, 1e-5f);

    GameObject* other = Make("O");
    other->transform()->SetLocalPosition({1, 0, 0});
    // With false, the local position (1, 0, 0) is kept and the world one follows: scale gives (2,
    // 0, 0), yaw 90 turns it to (0, 0, -2), and adding the parent's position makes (10, 0, -2).
    other->transform()->SetParent(parent->transform(), false);
    EXPECT_TRUE(other->transform()->position() == Vector3(10, 0, -2));
    EXPECT_EQ(parent->transform()->GetChild(1), other->transform());  // new children go last
    EXPECT_EQ(parent->transform()->GetChild(5), nullptr);

    // A cycle is refused and nothing moves.
    parent->transform()->SetParent(child->transform());
    EXPECT_EQ(parent->transform()->parent(), nullptr);
    EXPECT_TRUE(log.HasDiagnosticContaining("its own descendant"));

    EXPECT_TRUE(parent->transform()->InverseTransformPoint(parent->transform()->TransformPoint({1, 2, 3})) ==
                Vector3(1, 2, 3));
}

TEST_F(ObjectsTest, TransformMotionHelpers) {
    Transform* t = Make("T")->transform();
    t->Rotate({0, 90, 0});
    t->Translate({0, 0, 1});  // own forward is now world +X
    EXPECT_TRUE(t->position() == Vector3(1, 0, 0));
    t->Translate({0, 0, 1}, Space::World);
    EXPECT_TRUE(t->position() == Vector3(1, 0, 1));
    t->LookAt(Vector3(1, 0, 5));
    EXPECT_TRUE(t->forward() == Vector3(0, 0, 1));
    t->SetPosition({0, 0, 0});
    t->LookAt(Vector3(0, 0, 0));  // looking at itself keeps the rotation
    EXPECT_TRUE(t->forward() == Vector3(0, 0, 1));
    // The object is one unit from the pivot, so half a turn takes it from x = 0 to x = 2, and
    // turns its facing from +Z to -Z as well.
    t->RotateAround({1, 0, 0}, Vector3::up(), 180.f);
    EXPECT_TRUE(t->position() == Vector3(2, 0, 0));
    EXPECT_TRUE(t->forward() == Vector3(0, 0, -1));
    // The refused value does not leave the old facing of -Z in place: forward is +Z afterwards, as
    // with no rotation.
    t->SetLocalRotation(Quaternion(0, 0, 0, 0));
    EXPECT_TRUE(t->forward() == Vector3(0, 0, 1));
    EXPECT_TRUE(log.HasDiagnosticContaining("refused a zero or non-finite rotation"));
    // The length is 2, so dividing by it gives y = 1.
    t->SetLocalRotation(Quaternion(0, 2, 0, 0));  // non-unit: normalised
    EXPECT_NEAR(t->localRotation().y, 1.f, 1e-6f);
}

}  // namespace
