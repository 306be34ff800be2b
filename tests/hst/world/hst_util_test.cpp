/*
 * Checks the static helpers of HSTUtil against a fake graphics object that records its calls: the
 * list of image caches restored after a device reset, the solid-colour outline, the texture-stage
 * blend states and the point-in-box test. ValuePool hands out ValueCache targets, and both write
 * into the fixture's one restores_ vector, so a test reads from it which targets were restored and
 * in what order. HSTUtil's cache list and the device data owners outlive a single test, so the
 * fixture resets them both before and after. The outline test compares the recorded vertices with
 * a plain render of the same body.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/draw2d.h"
#include "graphics/fake_image_cache.h"
#include "graphics/output_mode.h"
#include "hst/world/hst_util.h"
#include "hst_pose_fixture.h"
#include "scene/bones/vanim_cache.h"
#include "scene/bones/vanim_data.h"
#include "scene/bones/vanim_instance.h"
#include "scene/vanim_pack.h"
#include "support/test_support.h"
#include "ui/sprite_fixture.h"

namespace {

using testsupport::LogCapture;

// A target whose content is one value: StoreBuffer saves it while the target has content (and
// keeps an older copy otherwise, as the GL target does), RestoreBuffer writes the copy back.
class ValueCache : public fakecache::FakeImageCache {
public:
    ValueCache(fakecache::Counters* counters, std::vector<ValueCache*>* restores)
        : FakeImageCache(counters), restores_(restores)
    {
    }
    void Draw(uint32_t value)
    {
        value_ = value;
        hasContent_ = true;
    }
    bool StoreBuffer() override
    {
        // Returning before backup_ is touched lets a second reset attempt, made when the content
        // is already gone, keep the copy saved by the first.
        if (!hasContent_) return false;
        backup_.assign(1, value_);
        backupWidth_ = backupHeight_ = 1;
        return true;
    }
    bool RestoreBuffer() override
    {
        // Noted before the checks below, so the vector counts attempts, including those that fail
        // for want of a copy.
        restores_->push_back(this);
        if (backup_.empty()) return false;
        // A failed reset may have taken the device objects; they must exist again before the copy
        // can be written back.
        if (!HasObjects() && !Recreate()) return false;
        value_ = backup_[0];
        hasContent_ = true;
        return true;
    }
    // Lost content reads as 0, so tests draw non-zero values to tell kept from lost.
    uint32_t Value() const { return hasContent_ ? value_ : 0u; }

private:
    // Not owned: the vector belongs to the fixture and is shared by its targets, which is what
    // makes the order across targets visible.
    std::vector<ValueCache*>* restores_;
    uint32_t value_ = 0;
};

class ValuePool : public ImageCachePool {
public:
    ValuePool(fakecache::Counters* counters, std::vector<ValueCache*>* restores)
        : counters_(counters), restores_(restores)
    {
    }
    ~ValuePool() override { DeleteAll(); }
    std::unique_ptr<ImageCache> CreateTarget() override { return std::make_unique<ValueCache>(counters_, restores_); }

private:
    fakecache::Counters* counters_;
    std::vector<ValueCache*>* restores_;
};

class HSTUtilTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        // The base goes first, since the lines below already use graphics_.
        SpriteFixture::SetUp();
        hst::HSTUtil::ResetForTests();
        gfx::ResetDeviceDataOwnersForTests();
        graphics_->Add("body.png", 32, 64);
        graphics_->Add("head.png", 32, 64);
        // Two parts in the pose mean two DrawIndexVertex2D calls per render; the outline test's
        // counts and its pairing of draws rest on this.
        bones::VAnimFile* file = vanimtest::PackInMemory({hsttest::MakeQuadPose("pose", {{"body", 0.0f}, {"head", 0.0f}})});
        ASSERT_NE(file, nullptr);
        cache_.AddFile(file);
        bones::VAnimCache::Install(&cache_);
        LogCapture::Start(logDir_.Path());
    }
    void TearDown() override
    {
        LogCapture::Stop();
        // The kept shader and the list go before the graphics object does.
        hst::HSTUtil::ResetForTests();
        gfx::ResetDeviceDataOwnersForTests();
        // The installed pointer refers to the fixture's own cache_, so it is taken back before
        // that member is destroyed.
        bones::VAnimCache::Install(nullptr);
        SpriteFixture::TearDown();
    }

    testsupport::TempDir logDir_;
    bones::VAnimCache cache_{bones::VAnimCache::NoPack{}};
    fakecache::Counters counters_;
    std::vector<ValueCache*> restores_;
};

// Each case runs its steps on two images that both start with a copy, then checks the list order,
// which copies remain, and that restoring follows the list order.
TEST_F(HSTUtilTest, CacheListKeepsEachImageOnce)
{
    enum Op { kAdd, kRemove };
    struct Step {
        Op op;
        int image; // 0, 1; -1 for null
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<int> listed;     // in list order
        bool backupKept[2];          // after the steps
    };
    // In the last case image 0 loses its copy on removal and adding it again does not bring the
    // copy back. It is still listed, so its restore is tried and fails.
    const Case cases[] = {
        {"empty list", {}, {}, {true, true}},
        {"the same image twice", {{kAdd, 0}, {kAdd, 0}}, {0}, {true, true}},
        {"null is ignored", {{kAdd, -1}, {kAdd, 1}, {kRemove, -1}}, {1}, {true, true}},
        {"an unlisted image keeps its copy", {{kAdd, 0}, {kRemove, 1}}, {0}, {true, true}},
        {"a removed image drops its copy", {{kAdd, 1}, {kAdd, 0}, {kRemove, 1}}, {0}, {true, false}},
        {"added again after removal goes last", {{kAdd, 0}, {kAdd, 1}, {kRemove, 0}, {kAdd, 0}}, {1, 0},
         {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hst::HSTUtil::ResetForTests();
        // Cleared for each case, or the "Restored 1 caches" line of an earlier case could satisfy
        // a later one.
        LogCapture::Clear();
        restores_.clear();
        ValueCache images[2] = {{&counters_, &restores_}, {&counters_, &restores_}};
        for (ValueCache& image : images) {
            image.Create(4, 4, 32);
            // The copy is given directly, without drawing, so HasBackup shows afterwards whether
            // RemoveCache dropped it.
            image.GiveBackup(1, 1);
        }
        for (const Step& step : c.steps) {
            ImageCache* image = step.image < 0 ? nullptr : &images[step.image];
            if (step.op == kAdd) hst::HSTUtil::AddCache(image);
            else hst::HSTUtil::RemoveCache(image);
        }
        std::vector<ImageCache*> listed;
        std::vector<ValueCache*> expectedRestores;
        for (int i : c.listed) {
            listed.push_back(&images[i]);
            expectedRestores.push_back(&images[i]);
        }
        EXPECT_EQ(hst::HSTUtil::GetCaches(), listed);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(images[i].HasBackup(), c.backupKept[i]) << i;

        hst::HSTUtil::RestoreAllCaches();
        EXPECT_EQ(restores_, expectedRestores);
        // The number logged is the length of the list, not of the successful restores: the last
        // case expects 2 though one image has no copy, and an empty list still logs 0.
        EXPECT_TRUE(LogCapture::Contains("Restored " + std::to_string(c.listed.size()) + " caches"))
            << LogCapture::Text();
        // The list holds plain pointers to images on this pass's stack, so it is emptied before
        // they go out of scope.
        hst::HSTUtil::ResetForTests();
    }
}

TEST_F(HSTUtilTest, ListedCachesSurviveADeviceReset)
{
    // The pool is set before the first target is requested; the static_casts below are valid only
    // because it creates ValueCache objects.
    graphics_->SetImageCachePool(std::make_unique<ValuePool>(&counters_, &restores_));
    auto* kept = static_cast<ValueCache*>(gfx::GetImageCache(16, 16, 32, __FILE__, __func__, __LINE__));
    auto* other = static_cast<ValueCache*>(gfx::GetImageCache(16, 16, 32, __FILE__, __func__, __LINE__));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(other, nullptr);
    kept->Draw(0xFF112233u);
    other->Draw(0xFF445566u);
    hst::HSTUtil::AddCache(kept);
    // The first listed image brings in one device data owner, through which the reset reaches the
    // list; it goes again when the list becomes empty.
    ASSERT_EQ(gfx::GetDeviceDataOwners().size(), 1u);

    // A reset that fails loses the device objects; the retry saves nothing new (there is no
    // content left) and must still bring the first copy back.
    graphics_->answers.resetWindow = false;
    EXPECT_FALSE(gfx::ResetDeviceForOutputMode(graphics_, 1000, 500, false));
    EXPECT_EQ(kept->Value(), 0u);
    EXPECT_TRUE(restores_.empty());
    graphics_->answers.resetWindow = true;
    EXPECT_TRUE(gfx::ResetDeviceForOutputMode(graphics_, 1000, 500, false));
    EXPECT_EQ(kept->Value(), 0xFF112233u);
    EXPECT_EQ(other->Value(), 0u) << "an unlisted target is not restored";
    EXPECT_EQ(restores_, std::vector<ValueCache*>{kept});
    EXPECT_TRUE(LogCapture::Contains("Restored 1 caches")) << LogCapture::Text();

    // Removed, the image drops its copy, and the empty list leaves the reset alone.
    hst::HSTUtil::RemoveCache(kept);
    EXPECT_FALSE(kept->HasBackup());
    EXPECT_TRUE(gfx::GetDeviceDataOwners().empty());
    gfx::ReleaseImageCache(kept);
    gfx::ReleaseImageCache(other);
    // Still holds the entry from the successful retry, which would hide whether the next reset
    // restores anything.
    restores_.clear();
    EXPECT_TRUE(gfx::ResetDeviceForOutputMode(graphics_, 1000, 500, false));
    EXPECT_TRUE(restores_.empty());
}

TEST_F(HSTUtilTest, OutlineDrawsEightCopiesAndRestoresTheStages)
{
    struct Case {
        const char* what;
        bool shader;
        float width;
        math::Vec2 cameraOffset;
        float zoom;
        float dx, dy; // the copies' offset in pixels
    };
    // Zoom multiplies the stage path's offset: 0.008 * 2 * 1000 = 16 pixels across and 0.008 * 2 *
    // 500 = 8 down. The camera offset shifts the plain render and the copies alike, so it does not
    // show in dx and dy.
    const Case cases[] = {
        // The width in screen units on both axes: 8 of 1000 pixels across, 4 of 500 down.
        {"texture stages", false, 0.008f, {0.0f, 0.0f}, 1.0f, 8.0f, 4.0f},
        {"texture stages, camera offset and zoom", false, 0.008f, {0.1f, 0.05f}, 2.0f, 16.0f, 8.0f},
        // Three pixels whatever the width (last: the package stays with the graphics object).
        {"shader", true, 0.008f, {0.0f, 0.0f}, 1.0f, 3.0f, 3.0f},
    };
    const math::Vec2 position{0.5f, 0.5f};
    const num::ColorARGB colour = 0xFFFFD7B9u;
    // The order matters: draws are matched to it by index, and the last entry, left and down, is
    // where the body is left standing.
    const int signs[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hst::HSTUtil::ResetForTests();
        if (c.shader) graphics_->AddShaderPackage("solid_color");
        bones::VAnimInstance body;
        ASSERT_TRUE(body.SetAnimation("pose"));
        // A colour unlike the body part's white shows whether a draw used the part's own colour or
        // the outline's, and whether the part gets its own back.
        body.FindPart(num::HashedName("head"))->colour = 0x80FF0000u;

        // Where the body itself draws.
        body.position = position;
        graphics_->ClearCalls();
        body.Render(c.cameraOffset, c.zoom);
        const auto plain = graphics_->FindAll("DrawIndexVertex2D");
        ASSERT_EQ(plain.size(), 2u);
        // Taken by value, because the recorded calls that plain points to are cleared before the
        // outline is drawn.
        const Vertex2D origin = plain[0]->vertices[0];

        graphics_->ClearCalls();
        hst::HSTUtil::DrawSolidColor(&body, position, c.width, colour, c.cameraOffset, c.zoom);
        std::vector<std::string> sequence;
        for (const std::string& name : graphics_->GetCallNames()) {
            // Texture and shader parameter uploads are left out, so the comparison covers just the
            // order of state changes and draws.
            if (name != "SetTexture" && name != "SetTextureWrap" && name != "SetShaderParams") sequence.push_back(name);
        }
        std::vector<std::string> expected;
        if (c.shader) expected = {"Shader::SetParameter", "Shader::Begin"};
        else expected.assign(4, "SetTexStage");
        // Eight copies of two parts, all between one setup and one restore rather than a setup per
        // copy.
        for (int i = 0; i < 16; ++i) expected.push_back("DrawIndexVertex2D");
        if (c.shader) expected.push_back("Shader::End");
        else expected.insert(expected.end(), 4, "SetTexStage");
        EXPECT_EQ(sequence, expected);

        const auto draws = graphics_->FindAll("DrawIndexVertex2D");
        ASSERT_EQ(draws.size(), 16u);
        for (int i = 0; i < 8; ++i) {
            // Even draws are the body part and odd ones the head, so 2 * i is the draw that
            // compares with origin.
            const Vertex2D& first = draws[2 * i]->vertices[0];
            EXPECT_NEAR(first.x - origin.x, signs[i][0] * c.dx, 1e-3f) << i;
            EXPECT_NEAR(first.y - origin.y, signs[i][1] * c.dy, 1e-3f) << i;
            // The shader colours by itself; the stage path takes the colour from the vertices.
            for (const auto* draw : {draws[2 * i], draws[2 * i + 1]}) {
                const num::ColorARGB expectedColour =
                    c.shader ? (draw == draws[2 * i] ? 0xFFFFFFFFu : 0x80FF0000u) : colour;
                EXPECT_EQ(draw->vertices[0].color, expectedColour) << i;
            }
        }

        if (c.shader) {
            const auto* parameter = graphics_->FindLast("Shader::SetParameter");
            EXPECT_EQ(parameter->text, "solid_color");
            // The colour 0xFFFFD7B9 as red, green, blue, alpha: D7 is 215 and B9 is 185, each
            // divided by 255.
            const std::vector<float> rgba = {1.0f, 215.0f / 255.0f, 185.0f / 255.0f, 1.0f};
            ASSERT_EQ(parameter->floats.size(), 4u);
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(parameter->floats[i], rgba[i], 1e-6f) << i;
            EXPECT_EQ(graphics_->FindLast("Shader::Begin")->text, "solid_color");
        } else {
            std::vector<std::vector<int64_t>> stages;
            for (const auto* call : graphics_->FindAll("SetTexStage")) stages.push_back(call->ints);
            // The first four are set before the draws and the last four after them, on the same
            // states in the same order. The closing values equal those BlendState(0) applies to
            // these states.
            const std::vector<std::vector<int64_t>> expectedStages = {
                {0, 4, 3}, {0, 0, 7}, {0, 5, 3}, {0, 2, 9}, {0, 4, 0}, {0, 0, 9}, {0, 5, 0}, {0, 2, 9}};
            EXPECT_EQ(stages, expectedStages);
        }

        // The parts keep their own colours; the body stays at the last copy.
        EXPECT_EQ(body.FindPart(num::HashedName("body"))->colour, 0xFFFFFFFFu);
        EXPECT_EQ(body.FindPart(num::HashedName("head"))->colour, 0x80FF0000u);
        // Turns the pixel offset back into position units: with zoom 2, 16 / 2 / 1000 = 0.008. In
        // the shader case 3 pixels give 0.003 across but 0.006 down.
        const float ox = c.dx / c.zoom / 1000.0f;
        const float oy = c.dy / c.zoom / 500.0f;
        EXPECT_NEAR(body.position.x, position.x - ox, 1e-6f);
        EXPECT_NEAR(body.position.y, position.y + oy, 1e-6f);
    }
}

TEST_F(HSTUtilTest, OutlineWithoutInstanceDrawsNothing)
{
    // With the shader available, an instance check made too late would show up as a recorded Begin
    // or SetParameter.
    graphics_->AddShaderPackage("solid_color");
    graphics_->ClearCalls();
    hst::HSTUtil::DrawSolidColor(nullptr, {0.5f, 0.5f}, 0.008f, 0xFFFFFFFFu, {0.0f, 0.0f}, 1.0f);
    EXPECT_TRUE(graphics_->GetCalls().empty());
}

TEST_F(HSTUtilTest, BlendStateSetsStageZeroOrTurnsAStageOff)
{
    struct Case {
        int32_t mode;
        std::vector<std::vector<int64_t>> calls;
    };
    // Mode 0 writes six settings on stage 0, modes 1 and 2 write one setting on the stage of that
    // number, and a negative mode writes none.
    const Case cases[] = {
        {0, {{0, 4, 0}, {0, 0, 9}, {0, 1, 8}, {0, 5, 0}, {0, 2, 9}, {0, 3, 8}}},
        {1, {{1, 4, 6}}},
        {2, {{2, 4, 6}}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        graphics_->ClearCalls();
        hst::HSTUtil::BlendState(c.mode).Apply();
        std::vector<std::vector<int64_t>> calls;
        for (const auto& call : graphics_->GetCalls()) {
            EXPECT_EQ(call.name, "SetTexStage");
            calls.push_back(call.ints);
        }
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(HSTUtilTest, PointInBoxExcludesItsEdges)
{
    struct Case {
        math::Vec2 point;
        bool inside;
    };
    const math::Vec2 centre{0.5f, 0.5f};
    // The edges lie 0.1 from the centre. Testing the distance instead would fail at 0.4f: 0.5f -
    // 0.4f is about 0.09999999, less than 0.1f, so the point would count as inside. The rounded
    // edge 0.5f - 0.1f equals 0.4f and keeps it out.
    const Case cases[] = {
        {{0.5f, 0.5f}, true},   {{0.599f, 0.401f}, true}, {{0.6f, 0.5f}, false},
        {{0.4f, 0.5f}, false},  {{0.5f, 0.6f}, false},    {{0.5f, 0.4f}, false},
        {{0.61f, 0.5f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hst::HSTUtil::IsPointInBox(centre, c.point), c.inside) << c.point.x << ", " << c.point.y;
    }
}

} // namespace
