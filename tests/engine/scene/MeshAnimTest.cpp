// The morph, texture-frame and skin controllers: poses at known times,
// against values worked out by hand.
#include <cmath>

#include "engine/scene/ModelVisual.h"
#include "engine/scene/MorphAnimController.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SkinAnimController.h"
#include "engine/scene/UVAnimController.h"
#include "tests/engine/scene/MeshAnimFixture.h"

namespace {

// A unit quad (corners (0,0), (0,1), (1,1), (1,0)) whose key frames shift
// it right by 0, 4 and 12 and whose texture coordinates follow by 0, 1, 3.
const char* const kMorph = R"(
mesh wave xyz,tex1
part -
quad 0 0 1 1
keys 0 1 2
morph position
frame 0 0 0   0 1 0   1 1 0   1 0 0
frame 4 0 0   4 1 0   5 1 0   5 0 0
frame 12 0 0  12 1 0  13 1 0  13 0 0
morph tex0
frame 0 1  0 0  1 0  1 1
frame 1 1  1 0  2 0  2 1
frame 3 1  3 0  4 0  4 1
clip glide 0 2 2
clip hop 0 2 2 step
clip round 0 2 2 loop
clip still 1 1 0
clip late 5 6 1
)";

// The x shift of the quad at key position p (0 .. 2), by hand.
float MorphShift(float p) { return p <= 1.0f ? 4.0f * p : 4.0f + 8.0f * (p - 1.0f); }

class MorphAnimTest : public MeshAnimFixture {
protected:
    void SetUp() override {
        MeshAnimFixture::SetUp();
        Open(kMorph);
        model.SetModel("anim.wave", true);
        ASSERT_NE(Morph(), nullptr);
    }
    cMorphAnimController* Morph() { return dynamic_cast<cMorphAnimController*>(model.GetController()); }
    std::vector<cVector3> Shifted(float dx) {
        return {{dx, 0, 0}, {dx, 1, 0}, {dx + 1, 1, 0}, {dx + 1, 0, 0}};
    }
    float U0() {
        Positions(model); // writes the pose
        const uint8_t* v = model.LockVertices(kLockReadOnly);
        float u;
        std::memcpy(&u, v + 12, 4);
        model.UnlockVertices();
        return u;
    }
    cModelInstance model;
};

TEST_F(MorphAnimTest, PositionsAtKeyTimesAndBetween) {
    EXPECT_TRUE(model.HasOwnVertices());
    struct Case {
        const char* clip;
        float time;
        float shift;
        bool playingAfter;
    } cases[] = {
        {"glide", 0.0f, MorphShift(0.0f), true},  {"glide", 0.5f, MorphShift(0.5f), true},
        {"glide", 1.0f, MorphShift(1.0f), true},  {"glide", 1.5f, MorphShift(1.5f), true},
        {"glide", 2.0f, MorphShift(2.0f), true},  {"glide", 3.5f, MorphShift(2.0f), false}, // stops at its end
        {"hop", 0.4f, MorphShift(0.0f), true},    {"hop", 0.6f, MorphShift(1.0f), true},   // steps at mid-interval
        {"hop", 1.4f, MorphShift(1.0f), true},    {"hop", 1.6f, MorphShift(2.0f), true},
        {"round", 2.5f, MorphShift(0.5f), true}, // wraps
        {"round", 5.0f, MorphShift(1.0f), true},  {"still", 0.7f, MorphShift(1.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " at " + std::to_string(c.time));
        model.GetController()->Pause(0);
        ASSERT_TRUE(Morph()->Play(0, Params(c.clip)));
        Morph()->Update(c.time);
        EXPECT_FALSE(std::isnan(Morph()->GetBlend()));
        ExpectNear(Positions(model), Shifted(c.shift));
        EXPECT_EQ(Morph()->IsPlaying(), c.playingAfter);
    }
    EXPECT_EQ(model.GetChanged(), cModelInstance::kChangedPositions | cModelInstance::kChangedTexCoords);
}

TEST_F(MorphAnimTest, TextureCoordinatesBlendInTheirOwnSlot) {
    ASSERT_TRUE(Morph()->Play(0, Params("glide")));
    Morph()->Update(1.5f); // half way from key 1 (u + 1) to key 2 (u + 3)
    EXPECT_NEAR(U0(), 2.0f, 1e-5f);
}

TEST_F(MorphAnimTest, ReplayOfALoopingClipKeepsItsTimeAndOverridesApply) {
    ASSERT_TRUE(Morph()->Play(0, Params("round")));
    Morph()->Update(0.5f);
    EXPECT_FALSE(Morph()->Play(0, Params("round"))); // loops and plays: nothing changes
    EXPECT_FLOAT_EQ(Morph()->GetTime(), 0.5f);

    Morph()->SetClipDuration("glide", 4.0f);
    ASSERT_TRUE(Morph()->Play(0, Params("glide")));
    Morph()->Update(2.0f); // half of 4 seconds: key position 1
    ExpectNear(Positions(model), Shifted(MorphShift(1.0f)));
}

TEST_F(MorphAnimTest, ClipBeyondEveryKeyIsSelectedButDoesNotPlay) {
    EXPECT_TRUE(Morph()->Play(0, Params("late")));
    EXPECT_FALSE(Morph()->IsPlaying());
    EXPECT_EQ(Morph()->GetClipName(), "late");
    Morph()->Resume();
    EXPECT_FALSE(Morph()->IsPlaying());
    EXPECT_FALSE(Morph()->Play(0, Params("absent")));
    EXPECT_EQ(Morph()->GetClipName(), "late");
}

TEST_F(MorphAnimTest, CopyOfTheInstanceGetsItsOwnFreshController) {
    ASSERT_TRUE(Morph()->Play(0, Params("glide")));
    Morph()->Update(2.0f);
    cModelInstance copy(model);
    ASSERT_NE(copy.GetController(), nullptr);
    EXPECT_NE(copy.GetController(), model.GetController());
    EXPECT_FALSE(copy.GetController()->IsPlaying());
    ExpectNear(Positions(copy), Shifted(0.0f)); // its own vertices, still at rest
    ExpectNear(Positions(model), Shifted(MorphShift(2.0f)));
}

// A 4-frame-per-row grid of 8 frames, 0.25 x 0.5 each.
const char* const kFrames = R"(
mesh flag
part -
quad 0 0 1 1 uv 0 0 0.25 0.5
frames 0.25 0.5 8 4
clip wave 0 8 1
clip spin 0 8 1 loop
clip blink 3 3 0
clip wild -100 1e30 1
)";

class UVAnimTest : public MeshAnimFixture {
protected:
    void SetUp() override {
        MeshAnimFixture::SetUp();
        Open(kFrames);
        model.SetModel("anim.flag", true);
        uv = dynamic_cast<cUVAnimController*>(model.GetController());
        ASSERT_NE(uv, nullptr);
    }
    void ExpectOffset(float u, float v) {
        float gu = -1, gv = -1;
        model.GetParts()[0].GetTextureOffset(gu, gv);
        EXPECT_FLOAT_EQ(gu, u);
        EXPECT_FLOAT_EQ(gv, v);
    }
    cModelInstance model;
    cUVAnimController* uv = nullptr;
};

TEST_F(UVAnimTest, FrameAtGivenTimesWrapsOnTheGrid) {
    EXPECT_FALSE(model.HasOwnVertices());
    EXPECT_TRUE(uv->AnimatesTexture());
    struct Case {
        const char* clip;
        float time;
        int frame;
        bool playingAfter;
    } cases[] = {
        {"wave", 0.0f, 0, true},  {"wave", 0.5f, 4, true},   {"wave", 0.6f, 5, true},
        {"wave", 1.0f, 7, true},  {"wave", 1.3f, 7, false}, // ends on the last frame of 8
        {"spin", 1.25f, 2, true}, {"spin", 3.6f, 5, true},  // wraps
        {"blink", 0.4f, 3, false}, {"wild", 0.5f, 7, true}, // no length; far past the grid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " at " + std::to_string(c.time));
        uv->Pause(0); // a looping clip that plays is not restarted
        ASSERT_TRUE(uv->Play(0, Params(c.clip)));
        uv->Update(c.time);
        EXPECT_EQ(uv->GetFrame(), c.frame);
        EXPECT_EQ(uv->IsPlaying(), c.playingAfter);
        ExpectOffset((c.frame % 4) * 0.25f, (c.frame / 4) * 0.5f);
    }
}

TEST_F(UVAnimTest, BackwardClipStopsAtItsFirstFrame) {
    ASSERT_TRUE(uv->Play(0, Params("wave")));
    uv->SetTime(0.6f);
    EXPECT_EQ(uv->GetFrame(), 5);
    uv->SetForward(false);
    uv->Update(0.25f);
    EXPECT_EQ(uv->GetFrame(), 3); // 0.35 s: 2.8 rounds to 3
    uv->Update(1.0f);
    EXPECT_FALSE(uv->IsPlaying());
    EXPECT_EQ(uv->GetFrame(), 0);
    ExpectOffset(0.0f, 0.0f);
}

TEST(UVFrameOffset, GridWithoutFramesPerRowStacksFramesInRows) {
    const struct {
        cGSceneFrameGrid grid;
        int frame;
        float u, v;
    } cases[] = {
        {{0.25f, 0.5f, 8, 4}, 5, 0.25f, 0.5f},
        {{0.25f, 0.5f, 8, 4}, 4, 0.0f, 0.5f},
        {{0.25f, 0.5f, 8, 0}, 3, 0.0f, 1.5f},
        {{0.25f, 0.5f, 8, 4}, -2, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        float u = -1, v = -1;
        cUVAnimController::FrameOffset(c.grid, c.frame, u, v);
        EXPECT_FLOAT_EQ(u, c.u) << c.frame;
        EXPECT_FLOAT_EQ(v, c.v) << c.frame;
    }
}

// Two bones: the upper one on the root joint at the origin, the lower one on
// the elbow joint 2 up; the lower bone's offset takes the bind pose into the
// elbow's space. The quad's corners: (0,0) upper only, (0,4) lower only,
// (1,4) half each, (1,0) on no bone. The elbow turns about z:
// "swing" from 0 to 90 degrees, "bend" held at 90, "rest" held at 0.
const char* const kSkin = R"(
mesh arm
part -
quad 0 0 1 4
keys 0 1 2 3 4 5
node 1 0
node 2 1 parent 1 move 0 2 0
node 3 - parent 2
bone upper weights 0 1  2 0.5
bone lower offset 1 0 0 0  0 1 0 0  0 0 1 0  0 -2 0 1 weights 1 1  2 0.5
channel 2
pose turn 0 0 0 1
pose turn 0 0 0.70710678 0.70710678
pose turn 0 0 0.70710678 0.70710678
pose turn 0 0 0.70710678 0.70710678
pose turn 0 0 0 1
pose turn 0 0 0 1
channel 99
pose move 5 5 5
pose move 5 5 5
pose move 5 5 5
pose move 5 5 5
pose move 5 5 5
pose move 5 5 5
clip swing 0 1 1
clip bend 2 3 1
clip rest 4 5 1
)";

// The corners with the elbow turned by the quaternion (0, 0, z, w), which
// need not be of unit length (blends sum quaternions): its matrix rows are
// (1 - 2z^2, 2zw) and (-2zw, 1 - 2z^2), and a point's row vector times it
// is turned, then moved 2 up to the elbow.
std::vector<cVector3> ArmPose(float z, float w) {
    auto elbow = [&](float x, float y) {
        return cVector3(x * (1 - 2 * z * z) + y * (-2 * z * w), x * (2 * z * w) + y * (1 - 2 * z * z) + 2.0f, 0.0f);
    };
    const cVector3 lower = elbow(0, 2);        // (0,4) in the elbow's space
    const cVector3 half = elbow(1, 2);         // (1,4) likewise
    const cVector3 halfUpper(1.0f, 4.0f, 0.0f); // the root does not move
    return {{0, 0, 0}, lower, halfUpper * 0.5f + half * 0.5f, {1, 0, 0}};
}

std::vector<cVector3> ArmAtDegrees(float degrees) {
    const float half = degrees * 3.14159265f / 360.0f;
    return ArmPose(std::sin(half), std::cos(half));
}

class SkinAnimTest : public MeshAnimFixture {
protected:
    void SetUp() override {
        MeshAnimFixture::SetUp();
        Open(kSkin);
        model.SetModel("anim.arm", true);
        skin = dynamic_cast<cSkinAnimController*>(model.GetController());
        ASSERT_NE(skin, nullptr);
    }
    cModelInstance model;
    cSkinAnimController* skin = nullptr;
};

TEST_F(SkinAnimTest, VerticesAtKnownRotations) {
    EXPECT_TRUE(model.HasOwnVertices());
    ExpectNear(Positions(model), ArmAtDegrees(0.0f)); // no pose yet: the copy is the bind pose
    struct Case {
        const char* clip;
        float overrideSeconds; // 0: none
        float time;
        float degrees;
    } cases[] = {
        {"swing", 0, 0.25f, 22.5f}, {"swing", 0, 0.5f, 45.0f},  {"swing", 0, 1.5f, 45.0f}, // tracks wrap
        {"swing", 2, 0.5f, 22.5f},  {"bend", 0, 0.3f, 90.0f},   {"rest", 0, 0.3f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " at " + std::to_string(c.time));
        cModelInstance fresh;
        fresh.SetModel("anim.arm", true);
        cMeshAnimController* controller = fresh.GetController();
        ASSERT_NE(controller, nullptr);
        if (c.overrideSeconds > 0)
            controller->SetClipDuration(c.clip, c.overrideSeconds);
        ASSERT_TRUE(controller->Play(0, Params(c.clip)));
        controller->Update(c.time);
        ExpectNear(Positions(fresh), ArmAtDegrees(c.degrees));
        EXPECT_EQ(fresh.GetChanged(), cModelInstance::kChangedPositions);
    }
}

TEST_F(SkinAnimTest, CrossFadeBlendsTwoClipsByTheirNormalisedFades) {
    ASSERT_TRUE(skin->Play(0, Params("bend", 0.0f, 0.4f)));
    skin->Update(0.1f);
    ExpectNear(Positions(model), ArmAtDegrees(90.0f));
    EXPECT_NEAR(skin->GetBoneMatrix("lower").m21, -1.0f, 1e-5f);

    ASSERT_TRUE(skin->Play(0, Params("rest", 0.2f, 0.2f)));
    EXPECT_FALSE(skin->Play(0, Params("bend"))); // still fading out: nothing happens
    skin->Update(0.1f);
    // bend fades 1 - 0.1 / 0.4 = 0.75, rest rises 0.1 / 0.2 = 0.5: weights 0.6 and 0.4.
    const float s = std::sqrt(0.5f);
    ExpectNear(Positions(model), ArmPose(0.6f * s, 0.6f * s + 0.4f));
    EXPECT_EQ(skin->GetActiveCount(), 2u);

    skin->Update(0.35f); // bend's fade-out is over
    EXPECT_EQ(skin->GetActiveCount(), 1u);
    EXPECT_TRUE(skin->IsPlaying());
    ExpectNear(Positions(model), ArmAtDegrees(0.0f));

    ASSERT_TRUE(skin->Play(0, Params("bend"))); // stopped: plays again
    skin->Update(0.0f);
    EXPECT_FLOAT_EQ(skin->FindTrack("bend")->GetLocalTime(), 0.0f);
}

TEST_F(SkinAnimTest, LayersPlayTogetherAndPauseFadesOnlyItsLayer) {
    ASSERT_TRUE(skin->Play(0, Params("bend", 0.0f, 0.5f)));
    ASSERT_TRUE(skin->Play(1, Params("rest", 0.0f, 0.5f, 1.0f)));
    skin->SetClipDuration("rest", 3.0f);
    skin->Update(0.1f);
    // Equal fades on two layers: half of each quaternion.
    const float s = std::sqrt(0.5f);
    ExpectNear(Positions(model), ArmPose(0.5f * s, 0.5f * s + 0.5f));
    EXPECT_TRUE(skin->IsLayerPlaying(0));
    EXPECT_TRUE(skin->IsLayerPlaying(1));
    EXPECT_FLOAT_EQ(skin->GetLayerDuration(0), 1.0f);
    EXPECT_FLOAT_EQ(skin->GetLayerDuration(1), 1.0f); // started before the override
    skin->Pause(1);
    skin->Update(0.5f);
    EXPECT_FALSE(skin->IsLayerPlaying(1));
    ExpectNear(Positions(model), ArmAtDegrees(90.0f));
    skin->Pause(0);
    skin->Update(0.5f);
    EXPECT_FALSE(skin->IsPlaying());
    ExpectNear(Positions(model), ArmAtDegrees(90.0f)); // the last pose stays
    EXPECT_FALSE(skin->Play(0, Params("absent")));
}

TEST_F(SkinAnimTest, ZeroFadesAndZeroDurationGiveDefinedPoses) {
    skin->SetClipDuration("swing", 0.0f);
    ASSERT_TRUE(skin->Play(0, Params("swing", 0.0f, 0.0f)));
    skin->Update(0.0f);
    skin->Update(0.7f);
    ExpectNear(Positions(model), ArmAtDegrees(0.0f)); // the clip's start
    skin->Pause(0);
    skin->Update(0.0f);
    EXPECT_FALSE(skin->IsPlaying());
}

TEST_F(SkinAnimTest, CopyKeepsThePoseOnItsOwnVertices) {
    ASSERT_TRUE(skin->Play(0, Params("bend")));
    skin->Update(0.1f);
    cModelInstance copy(model);
    auto* other = dynamic_cast<cSkinAnimController*>(copy.GetController());
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->IsPlaying());
    EXPECT_NEAR(other->GetBoneMatrix("lower").m21, -1.0f, 1e-5f);
    EXPECT_EQ(other->GetBoneMatrix("nothing"), cMatrix());
    ASSERT_TRUE(other->Play(0, Params("rest")));
    other->Update(0.1f);
    ExpectNear(Positions(copy), ArmAtDegrees(0.0f));
    ExpectNear(Positions(model), ArmAtDegrees(90.0f));
}

TEST_F(SkinAnimTest, ModelVisualDrivesTheControllerTheSceneManagerGives) {
    cMeshAnimController::SetFactory(nullptr);
    ASSERT_NE(cSceneManager::Instance(), nullptr); // gives model instances their controllers
    cModelVisual visual(true);
    visual.SetModel("anim.arm");
    ASSERT_NE(dynamic_cast<cSkinAnimController*>(visual.GetModel()->GetController()), nullptr);
    visual.PlayClip("bend"); // fades in over 0.3 s; alone, it is the whole pose at once
    EXPECT_TRUE(visual.IsPlaying());
    EXPECT_EQ(visual.GetClipName(), ""); // skinned clips keep their own times
    visual.Update(0.15f);
    ExpectNear(Positions(*visual.GetModel()), ArmAtDegrees(90.0f));
    visual.Pause();
    visual.Update(0.3f);
    EXPECT_FALSE(visual.IsPlaying());
}

} // namespace
