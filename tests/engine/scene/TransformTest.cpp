/*
 * Checks how positions, colours and the visible and enabled states travel down a tree of objects.
 * A change marks the object it is made on, and UpdateHierarchy on the root then carries it to the
 * descendants, so the tests change something, refresh, and read the result further down. Matrices
 * multiply as local times parent world, with the translation in the fourth row. A few results are
 * expected without a refresh, such as the inverse world matrix and the local matrix after a change
 * of parent. The last test drives bare transforms and updates the parent before the child by hand.
 */
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/core/NameRegistry.h"
#include "tests/engine/scene/SceneTestSupport.h"
#include "engine/scene/Transform.h"

using namespace scene_test;

namespace {

// The tolerance is absolute and covers the rounding of products and inverses. Row 3 holds the
// translation, so a failure there means a wrong position rather than a wrong rotation or scale.
void ExpectMatrixNear(const cMatrix& a, const cMatrix& b, float eps = 1e-4f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.At(r, c), b.At(r, c), eps) << "row " << r << " col " << c;
}

// root -> parent -> child -> grandchild, refreshed once.
struct Chain {
    // Members are initialised in the order they are declared, and each object takes the one above
    // it as its parent. Reordering them would pass a pointer that isn't set yet.
    cGameObject root{"root", nullptr};
    cGameObject* parent = new cGameObject("parent", &root);
    cGameObject* child = new cGameObject("child", parent);
    cGameObject* grandchild = new cGameObject("grandchild", child);
    Chain() {
        Place(*child, 1, 0, 0);
        Place(*grandchild, 0, 2, 0);
        // Settles the tree, so a test starts with world matrices in place and sees only the marks
        // of its own changes. The grandchild is then at (1, 0, 0) + (0, 2, 0) = (1, 2, 0).
        root.UpdateHierarchy(false, false);
    }
};

} // namespace

TEST(Transform, MovingAParentMovesEveryDescendantAtTheNextRefresh) {
    Chain s;
    EXPECT_EQ(s.grandchild->GetTransform().GetWorldMatrix().GetTranslation(), cVector3(1, 2, 0));

    Place(*s.parent, 10, 20, 30);
    // Moving the parent does not mark its descendants, so a clear flag on a child does not prove
    // that its world matrix is current. The refresh itself has to pass the parent's change down.
    EXPECT_FALSE(s.child->GetTransform().IsWorldDirty());
    EXPECT_FALSE(s.grandchild->GetTransform().IsWorldDirty());
    // Not before the refresh.
    EXPECT_EQ(s.grandchild->GetTransform().GetWorldMatrix().GetTranslation(), cVector3(1, 2, 0));

    s.root.UpdateHierarchy(false, false);
    EXPECT_EQ(s.child->GetTransform().GetWorldMatrix().GetTranslation(), cVector3(11, 20, 30));
    EXPECT_EQ(s.grandchild->GetTransform().GetWorldMatrix().GetTranslation(), cVector3(11, 22, 30));
}

TEST(Transform, WorldIsLocalTimesParentWorld) {
    Chain s;
    cMatrix rotation = MatrixRotationZ(0.5f);
    s.parent->GetTransform().SetLocalMatrix(rotation * MatrixScaling(2, 2, 2));
    s.root.UpdateHierarchy(false, false);
    // The order matters: the child's offset of 1 is scaled and turned by the parent, so it ends 2
    // units from the origin. With the factors swapped it would stay at (1, 0, 0).
    cMatrix expected = MatrixTranslation(1, 0, 0) * (rotation * MatrixScaling(2, 2, 2));
    ExpectMatrixNear(s.child->GetTransform().GetWorldMatrix(), expected);
}

TEST(Transform, SetWorldMatrixKeepsThatWorldAfterARefresh) {
    Chain s;
    s.parent->GetTransform().SetLocalMatrix(MatrixRotationZ(0.7f) * MatrixTranslation(5, -3, 2));
    // The new world matrix is turned into a local one through the parent's world matrix, so that
    // has to be up to date before SetWorldMatrix is called.
    s.root.UpdateHierarchy(false, false);

    cMatrix target = MatrixRotationZ(-0.2f) * MatrixTranslation(100, 50, 7);
    s.grandchild->GetTransform().SetWorldMatrix(target);
    // This refresh computes the world again from the local matrix. The target survives only if
    // SetWorldMatrix stored the matching local one.
    s.root.UpdateHierarchy(false, false);
    ExpectMatrixNear(s.grandchild->GetTransform().GetWorldMatrix(), target);
}

TEST(Transform, InverseFollowsALocalMatrixWrittenSinceTheRefresh) {
    Chain s;
    cTransform& t = s.child->GetTransform();
    // Cache the inverse of the refreshed world first.
    cMatrix before = t.GetInverseWorld();
    cMatrix expectedBefore = MatrixTranslation(-1, 0, 0);
    ExpectMatrixNear(before, expectedBefore);

    // No refresh follows, so the inverse cached above has to be dropped by this write alone. The
    // parent sits at the origin, so the new inverse moves by (-4, -5, -6).
    t.SetLocalMatrix(MatrixTranslation(4, 5, 6));
    cMatrix expected;
    MatrixInverse(expected, nullptr, MatrixTranslation(4, 5, 6) * s.parent->GetTransform().GetWorldMatrix());
    ExpectMatrixNear(t.GetInverseWorld(), expected);
}

TEST(Transform, WorldBoxIsTheLocalBoxMovedByTheWorld) {
    Chain s;
    cTransform& t = s.grandchild->GetTransform();
    t.SetLocalBox(cBoundBox(cVector3(-1, -1, 0), cVector3(1, 1, 0)));
    const cBoundBox& box = t.GetWorldBox();
    // The grandchild's world position is (1, 2, 0), which moves the corner (-1, -1, 0) to (0, 1,
    // 0) and (1, 1, 0) to (2, 3, 0).
    EXPECT_EQ(box.min, cVector3(0, 1, 0));
    EXPECT_EQ(box.max, cVector3(2, 3, 0));

    Place(*s.parent, 0, 0, 10);
    s.root.UpdateHierarchy(false, false);
    // The refresh only marks the box; the moved one is worked out when GetWorldBox is next called.
    EXPECT_TRUE(t.IsWorldBoxDirty());
    EXPECT_EQ(t.GetWorldBox().min.z, 10.0f);
}

TEST(Transform, InheritedColourIsTheComponentMinimumDownTheTree) {
    // The second row tells a minimum from a product: 0.8 and 0.2 give 0.2, where multiplying would
    // give 0.16. The third takes components from both sides: 0.3 and 0.1 from the parent, 0.4 and
    // 0.2 from the child.
    struct Case {
        float parent[4];
        float child[4];
        float expected[4];
    } cases[] = {
        {{1, 1, 1, 0.5f}, {1, 1, 1, 1}, {1, 1, 1, 0.5f}},
        {{0.8f, 1, 1, 1}, {0.2f, 1, 1, 1}, {0.2f, 1, 1, 1}},
        {{0.3f, 0.9f, 0.1f, 0.7f}, {0.6f, 0.4f, 0.5f, 0.2f}, {0.3f, 0.4f, 0.1f, 0.2f}},
    };
    for (const Case& c : cases) {
        cGameObject root("root", nullptr);
        cGameObject* parent = new cGameObject("parent", &root);
        cGameObject* child = new cGameObject("child", parent);
        cGameObject* grandchild = new cGameObject("grandchild", child);
        // Settles the tree first, so the colours have to reach the grandchild through their own
        // marks and not through those of a new object.
        root.UpdateHierarchy(false, false);
        parent->GetTransform().SetColour(c.parent);
        child->GetTransform().SetColour(c.child);
        root.UpdateHierarchy(false, false);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(child->GetTransform().GetInheritedColour()[i], c.expected[i]) << i;
            // An untouched grandchild follows its parent.
            EXPECT_FLOAT_EQ(grandchild->GetTransform().GetInheritedColour()[i], c.expected[i]) << i;
        }
    }
}

TEST(Transform, BrighteningAParentReleasesItsChildren) {
    cGameObject root("root", nullptr);
    cGameObject* parent = new cGameObject("parent", &root);
    cGameObject* child = new cGameObject("child", parent);
    parent->GetTransform().SetColour(1, 1, 1, 0.25f);
    root.UpdateHierarchy(false, false);
    EXPECT_FLOAT_EQ(child->GetTransform().GetAlpha(), 0.25f);
    // The child's inherited colour must be worked out afresh from its own colour and the parent's.
    // Taking the minimum with the previous result would hold it at 0.25 for good.
    parent->GetTransform().SetColour(1, 1, 1, 1);
    root.UpdateHierarchy(false, false);
    EXPECT_FLOAT_EQ(child->GetTransform().GetAlpha(), 1.0f);
}

TEST(Transform, ReparentingWithKeepWorldComputesTheNewLocal) {
    cGameObject root("root", nullptr);
    cGameObject* a = new cGameObject("a", &root);
    cGameObject* b = new cGameObject("b", &root);
    cGameObject* moving = new cGameObject("moving", a);
    Place(*a, 10, 0, 0);
    b->GetTransform().SetLocalMatrix(MatrixRotationZ(1.0f) * MatrixTranslation(0, 7, 0));
    Place(*moving, 1, 2, 3);
    root.UpdateHierarchy(false, false);
    // Taken before the move, as the reference for both ways of changing the parent.
    cMatrix world = moving->GetTransform().GetWorldMatrix();

    moving->SetParent(b, true);
    cMatrix bInverse;
    MatrixInverse(bInverse, nullptr, b->GetTransform().GetWorldMatrix());
    // Checked before any refresh, so SetParent itself has to compute the local matrix. From local
    // * b = world follows local = world * inverse of b, and b's rotation makes this more than a
    // difference of positions.
    ExpectMatrixNear(moving->GetTransform().GetLocalMatrix(), world * bInverse);
    root.UpdateHierarchy(false, false);
    ExpectMatrixNear(moving->GetTransform().GetWorldMatrix(), world);

    // Without keepWorld the local matrix stays and the world follows the new parent.
    moving->SetParent(a, false);
    root.UpdateHierarchy(false, false);
    ExpectMatrixNear(moving->GetTransform().GetWorldMatrix(), world * bInverse * a->GetTransform().GetWorldMatrix());
}

// The refresh walks only where something changed since the last one; each
// way of changing an object deep in an otherwise settled tree must still
// reach the next refresh from the root, and again after that.
TEST(Transform, EveryKindOfChangeBelowASettledTreeReachesTheNextRefresh) {
    // Changes are mostly made on leaf and read on under, one level further down. A change
    // therefore has to be found from the root through mid, and also passed on below the object it
    // was made on.
    struct Tree {
        cGameObject root{"root", nullptr};
        cGameObject* settled = new cGameObject("settled", &root);
        cGameObject* mid = new cGameObject("mid", &root);
        cGameObject* leaf = new cGameObject("leaf", mid);
        cGameObject* under = new cGameObject("under", leaf);
    };
    struct Case {
        const char* what;
        void (*change)(Tree&);
        void (*check)(Tree&);
    } cases[] = {
        {"local matrix", [](Tree& t) { Place(*t.leaf, 3, 0, 0); },
         [](Tree& t) { EXPECT_EQ(t.under->GetTransform().GetWorldMatrix().GetTranslation(), cVector3(3, 0, 0)); }},
        {"local matrix written in place",
         [](Tree& t) {
             t.leaf->GetTransform().LocalMatrix().m42 = 4;
             // Writing through the reference tells the transform nothing, so the caller has to
             // mark it. Without this call the refresh would have no sign that leaf changed.
             t.leaf->GetTransform().SetWorldDirty();
         },
         [](Tree& t) { EXPECT_EQ(t.under->GetTransform().GetWorldMatrix().GetTranslation(), cVector3(0, 4, 0)); }},
        {"world matrix", [](Tree& t) { t.under->GetTransform().SetWorldMatrix(MatrixTranslation(0, 0, 5)); },
         [](Tree& t) { EXPECT_FLOAT_EQ(t.under->GetTransform().GetWorldZ(), 5.0f); }},
        {"colour", [](Tree& t) { t.leaf->GetTransform().SetColour(1, 1, 1, 0.5f); },
         [](Tree& t) { EXPECT_FLOAT_EQ(t.under->GetTransform().GetAlpha(), 0.5f); }},
        {"colour written in place",
         [](Tree& t) {
             t.leaf->GetTransform().Colour()[3] = 0.25f;
             // The same duty as for the matrix: a colour changed through the reference needs its
             // own mark.
             t.leaf->GetTransform().SetColourDirty();
         },
         [](Tree& t) { EXPECT_FLOAT_EQ(t.under->GetTransform().GetAlpha(), 0.25f); }},
        {"hidden", [](Tree& t) { t.leaf->SetVisible(false); },
         [](Tree& t) { EXPECT_FALSE(t.under->IsEffectivelyVisible()); }},
        {"hidden by property", [](Tree& t) { t.leaf->SetProperty(cNameRegistry::kVisible, "0"); },
         [](Tree& t) { EXPECT_FALSE(t.under->IsEffectivelyVisible()); }},
        {"disabled", [](Tree& t) { t.leaf->SetEnabled(false); },
         [](Tree& t) { EXPECT_FALSE(t.under->IsEffectivelyEnabled()); }},
        {"moved under a placed parent",
         [](Tree& t) {
             Place(*t.settled, 0, 6, 0);
             t.settled->GetTransform().SetColour(1, 1, 1, 0.5f);
             // Clears the marks of placing and colouring the new parent, so only the change of
             // parent is left to bring the refresh to leaf.
             t.root.UpdateHierarchy(false, false);
             t.leaf->SetParent(t.settled, false);
         },
         [](Tree& t) {
             EXPECT_EQ(t.under->GetTransform().GetWorldMatrix().GetTranslation(), cVector3(0, 6, 0));
             EXPECT_FLOAT_EQ(t.under->GetTransform().GetAlpha(), 0.5f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        // New objects need a first refresh anyway. Doing it here keeps that from hiding a change
        // that fails to mark the way to the root.
        t.root.UpdateHierarchy(false, false);
        c.change(t);
        t.root.UpdateHierarchy(false, false);
        c.check(t);
        // Once more after the marks of the first change are gone.
        Place(*t.under, 0, 0, 9);
        // Lower than the alphas of 0.5 and 0.25 that some cases leave above it, so the minimum is
        // this object's own value in every case.
        t.under->GetTransform().SetColour(1, 1, 1, 0.125f);
        t.root.UpdateHierarchy(false, false);
        // Also holds for the hidden and disabled cases: those objects still get their matrices and
        // colours refreshed.
        EXPECT_FLOAT_EQ(t.under->GetTransform().GetWorldZ(), 9.0f + t.under->GetTransform().GetParent()->GetWorldMatrix().m43);
        EXPECT_FLOAT_EQ(t.under->GetTransform().GetAlpha(), 0.125f);
    }
}

TEST(Transform, TheDigestFollowsDepthAndAlphaWhereverTheyChange) {
    cTransform parent;
    cTransformDigest digest;
    // The transform writes its depth and alpha into the digest it is given here. The digest is
    // declared first and so outlives it.
    cTransform t(&digest);
    t.SetParent(&parent);

    parent.SetLocalMatrix(MatrixTranslation(0, 0, 5));
    parent.SetColour(1, 1, 1, 0.5f);
    bool changed = false;
    parent.UpdateWorld(changed);
    parent.UpdateColour(changed);
    t.SetLocalMatrix(MatrixTranslation(0, 0, 2));
    t.SetColour(1, 1, 1, 0.25f);
    // Cleared so that nothing left over from the parent's update goes into this one.
    changed = false;
    t.UpdateWorld(changed);
    t.UpdateColour(changed);
    // Depth is the world z, 5 + 2 = 7, and alpha is the inherited one, the smaller of 0.25 and the
    // parent's 0.5.
    EXPECT_FLOAT_EQ(digest.depth, 7.0f);
    EXPECT_FLOAT_EQ(digest.alpha, 0.25f);
    EXPECT_FLOAT_EQ(t.GetWorldZ(), 7.0f);

    // Placing it in world space changes the depth at once.
    t.SetWorldMatrix(MatrixTranslation(0, 0, -3));
    // No UpdateWorld call comes in between, so SetWorldMatrix has to write the digest itself.
    EXPECT_FLOAT_EQ(digest.depth, -3.0f);
    EXPECT_FLOAT_EQ(t.GetWorldZ(), -3.0f);

    // The inherited alpha is the smaller of the two.
    t.SetColour(1, 1, 1, 0.9f);
    changed = false;
    t.UpdateColour(changed);
    EXPECT_FLOAT_EQ(digest.alpha, 0.5f);
    EXPECT_FLOAT_EQ(t.GetAlpha(), 0.5f);
}
