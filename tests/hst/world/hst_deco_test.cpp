// Decorations: the box each kind leaves, mirrored drawing, the mark and its outline, streams that
// hold while the level stands still, bad names, hit tests, render groups and re-initialising,
// drawn through the recording Graphics with pretend pictures, streams and video entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "cutscene/vfx_entry_cache.h"
#include "graphics/draw2d.h"
#include "graphics/fake_video_clip.h"
#include "graphics/theora_stream.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/interface/hst_debug.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_deco.h"
#include "hst/world/hst_util.h"
#include "hst_obj_fixture.h"
#include "hst_pose_fixture.h"
#include "scene/bones/vanim_cache.h"
#include "scene/bones/vanim_instance.h"
#include "scene/vanim_pack.h"
#include "support/test_support.h"
#include "text/font_manager.h"
#include "ui/sprite_fixture.h"

namespace {

using math::Vec2;
using testsupport::LogCapture;

// Pictures are 64 x 32 pixels on a 1000 x 500 screen: 0.064 square in screen units. Streams are
// 100 x 50 pixels: 0.1 square.
const char* kDecoRecords = R"(Decos = {
  { Name = "poster", Sprite = "poster.png", Scale = 2.0, SortOffset = -1.0 },
  { Name = "poster_flipped", Sprite = "poster.png", IsFlipped = true },
  { Name = "plant", Sprite = "poster.png", VAnim = "sway" },
  { Name = "leafy", VAnim = "sway" },
  { Name = "tv", OGV = "video/tv.ogv", Scale = 2.0 },
  { Name = "tv_flipped", OGV = "video/tv.ogv", IsFlipped = true },
  { Name = "framed_tv", Sprite = "poster.png", OGV = "video/tv.ogv", Scale = 2.0 },
  { Name = "show", Cutscene = "show.cut" },
  { Name = "framed_show", Sprite = "poster.png", Cutscene = "show.cut", IsFlipped = true },
  { Name = "shadowed", Sprite = "poster.png", ShadowSprite = "shadow.png" },
  { Name = "counter", Sprite = "poster.png" },
  { Name = "lamp", Sprite = "poster.png" },
  { Name = "mirror", Sprite = "poster.png" },
  { Name = "tv_absolute", Sprite = "poster.png", OGV = "/tmp/tv.ogv" },
  { Name = "tv_up", Sprite = "poster.png", OGV = "../tv.ogv" },
  { Name = "tv_up_inside", Sprite = "poster.png", OGV = "video/../../tv.ogv" },
  { Name = "tv_up_backslash", Sprite = "poster.png", OGV = "video\\..\\..\\tv.ogv" },
  { Name = "tv_drive", Sprite = "poster.png", OGV = "C:/tv.ogv" },
  { Name = "tv_missing", Sprite = "poster.png", OGV = "video/missing.ogv" },
  { Name = "anim_missing", VAnim = "no_such_anim" },
  { Name = "show_missing", Cutscene = "missing" },
  { Name = "picture_missing", Sprite = "missing.png" },
})";

// Each group covers one case of gathering. "counter_group" names a child, "ghost", that the tests
// never add to the level. "lamp_group" has a base, "desk", that they never add either, so "lamp"
// appears in it only as a child. "mirror_group" lists its own base among its children.
const char* kDecoGroups = R"(RenderGroups = {
  { Name = "counter_group", BaseObject = "counter", ChildObjects = "seat_a, ghost, seat_b" },
  { Name = "lamp_group", BaseObject = "desk", ChildObjects = "lamp, seat_c" },
  { Name = "mirror_group", BaseObject = "mirror", ChildObjects = "mirror, seat_d" },
})";


// A stream of fixed size whose clip is its own member, so a test can read the paused state
// straight from the clip. The texture calls succeed without doing anything, which lets the stream
// count as usable without a video file.
class DecoStream : public TheoraStream {
public:
    explicit DecoStream(const std::string& name)
    {
        SetName(name);
        // Paused until the decoration plays it.
        clip.width = 100;
        clip.height = 50;
        clip.paused = true;
        // The base class gets the address of a member of this class. That member is already built
        // when the constructor body runs, but it is destroyed before the base class destructor
        // starts.
        SetClip(&clip);
        width_ = 100;
        height_ = 50;
        uMax_ = 0.75f;
        vMax_ = 0.5f;
    }
    // Takes the clip away from the base class while the clip still exists. Without this the base
    // destructor would run with a pointer to a member that is already gone.
    ~DecoStream() override { SetClip(nullptr); }
    bool CreateTexture() override { return true; }
    bool SynchTexture() override { return true; }
    void ReleaseTexture() override {}

    FakeVideoClip clip;
};

// Adds streams to the recording graphics object, so the tests can see which file names the
// decoration asked for and can make a request fail by its name.
class DecoGraphics : public SpriteTestGraphics {
public:
    TheoraStream* CreateTheoraImage(const std::string& fileName) override
    {
        // Recorded before the name is checked, so a request that fails is counted too. The
        // "tv_missing" case relies on this: it expects one call and no stream.
        Record("CreateTheoraImage").text = fileName;
        if (fileName.find("missing") != std::string::npos) return nullptr;
        // The new stream is handed over as a bare pointer and this class keeps no copy of it.
        // Every stream made here is a DecoStream, which is what makes the cast in the stream test
        // valid.
        return new DecoStream(fileName);
    }
};

// An entry that covers a fixed rectangle and counts what its holder does with it.
class DecoEntry : public cutscene::VFXEntry {
public:
    bool Clear() override { return true; }
    // Keeps both arguments of each tick in order, so a test can check the time that was passed on
    // as well as the force flag.
    void Tick(float frameTime, bool force) override { ticks.push_back({frameTime, force}); }
    void Render(const Vec2& offset, float scale) override { ++renders; }
    std::string GetTypeName() const override { return "video"; }
    cutscene::VFXEntry* Clone() const override { return nullptr; }
    // Fills in only the outer rectangle and leaves the two mask corners as the caller set them.
    // The rectangle is fixed in absolute coordinates and does not follow the decoration, so the
    // expected box depends on where the decoration stands.
    void GetBounds(Vec2& outMin, Vec2& outMax, Vec2& outMaskMin, Vec2& outMaskMax) override
    {
        outMin = {0.2f, 0.3f};
        outMax = {0.4f, 0.6f};
    }
    std::vector<std::pair<float, bool>> ticks;
    int renders = 0;
};

// Makes a new entry for each successful request and owns all of them until the fixture goes.
// Giving an entry back only notes its pointer and deletes nothing, so a later entry cannot reuse
// the address of an earlier one and pointer comparisons stay meaningful.
class DecoEntryCache : public cutscene::VFXEntryCache {
public:
    cutscene::VFXEntry* GetEntry(const std::string& kind, const std::string& name) override
    {
        // Kind and name are joined with a colon, as in "video:show.cut". The request is noted
        // before the name is checked, so failed requests are listed as well.
        requests.push_back(kind + ":" + name);
        // Only the exact name "missing" fails here, while DecoGraphics refuses any file name that
        // contains the word.
        if (name == "missing") return nullptr;
        entries.push_back(std::make_unique<DecoEntry>());
        return entries.back().get();
    }
    void ReleaseEntry(cutscene::VFXEntry* entry) override { released.push_back(entry); }

    std::vector<std::unique_ptr<DecoEntry>> entries;
    std::vector<std::string> requests;
    std::vector<cutscene::VFXEntry*> released;
};

// Sets up pictures, tables, one animation and the video cache before it makes the level, and takes
// them down in the opposite sense: the level goes first, because its decorations still use the
// rest while they are being deleted.
class HSTDecoTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // The base fixture's setup has already run at this point. The graphics object is replaced
        // so that stream requests reach DecoGraphics, and graphics_ must be fetched again
        // afterwards because the old object is gone.
        Graphics::Destroy();
        Graphics::Create(std::make_unique<DecoGraphics>());
        graphics_ = static_cast<SpriteTestGraphics*>(Graphics::GetInstance());
        // The sizes are in pixels and give round numbers on the 1000 x 500 screen: 64 / 1000 and
        // 32 / 500 are both 0.064, so the poster is square in screen units.
        graphics_->Add("poster.png", 64, 32);
        graphics_->Add("shadow.png", 32, 16);
        graphics_->Add("leaf.png", 32, 64);
        hst::HSTUtil::ResetForTests();
        LogCapture::Start(logDir_.Path());
        script::ScriptHelper::ResetForTests();
        LoadTables(kDecoRecords, kDecoGroups);
        // The animation "sway" has a single part that shows "leaf", so drawing "leafy" involves
        // one picture. If packing fails, the assertion ends the setup and the test body is not
        // run, but TearDown still is.
        bones::VAnimFile* file = vanimtest::PackInMemory({hsttest::MakeQuadPose("sway", {{"leaf", 0.0f}})});
        ASSERT_NE(file, nullptr);
        vanims_.AddFile(file);
        // Both caches are installed as plain pointers to members of this fixture. They have to be
        // in place before a test creates decorations, and must be uninstalled before the members
        // are destroyed.
        bones::VAnimCache::Install(&vanims_);
        cutscene::VFXEntryCache::Install(&entries_);
        level = std::make_unique<hst::HSTLevel>();
        level->SetController(new hst::HSTController(level.get()));
        // Drops what the setup itself logged, so a test that searches the log finds only lines
        // from its own actions.
        LogCapture::Clear();
    }
    void TearDown() override
    {
        // The level must go before the caches are uninstalled. Deleting it deletes its
        // decorations, and these give their video entries back to the cache. The traced objects
        // also hold a pointer to trace_, which is destroyed before the level member would be.
        level.reset();
        cutscene::VFXEntryCache::Install(nullptr);
        bones::VAnimCache::Install(nullptr);
        // Later tests of the program find the tables as empty as at the start.
        LoadTables("Decos = {}", "RenderGroups = {}");
        script::ScriptHelper::ResetForTests();
        hst::HSTUtil::ResetForTests();
        LogCapture::Stop();
        SpriteFixture::TearDown();
    }

    // Writes all three files into the test's data folder and then makes the table singletons read
    // them. The singletons outlive a single test, which is why TearDown calls this again with
    // empty tables. The tile table is empty in either case.
    void LoadTables(const std::string& decos, const std::string& groups)
    {
        data_.Write(hst::HSTDecoData::kFile, decos);
        data_.Write(hst::HSTRenderGroupData::kFile, groups);
        data_.Write(hst::HSTTileData::kFile, "Tiles = {}");
        hst::HSTDecoData::Instance().Load();
        hst::HSTRenderGroupData::Instance().Load();
        hst::HSTTileData::Instance().Load();
    }

    // A decoration of the record on tile (3, 4), owned by the level.
    hst::HSTDeco* AddDeco(const std::string& record)
    {
        // An unknown record gives null, and the cast keeps it null. The factory initialises the
        // decoration before the level lists it, so anything that looks up other objects of the
        // level has to be started later by the test.
        auto* deco = static_cast<hst::HSTDeco*>(hst::HSTObj::CreateFromName("deco", level.get(), record));
        if (!deco) return nullptr;
        deco->SetTile(3, 4);
        // From here on the level owns the decoration, so tests must not delete it. The returned
        // pointer is good only until the level removes the object.
        level->AddObject(deco);
        return deco;
    }
    // Adds an object that writes a line such as "seat_a:render" to trace_ for each drawing step,
    // so tests can check how often and in which order it was drawn.
    hsttest::TraceObj* AddTrace(const std::string& name)
    {
        auto* obj = new hsttest::TraceObj(level.get(), &trace_, name);
        obj->Init(name);
        level->AddObject(obj);
        return obj;
    }

    // Adds up both kinds of draw call, because pictures and streams are drawn with DrawVertex2D
    // and animations with DrawIndexVertex2D. Video entries add nothing here, since DecoEntry only
    // counts its renders.
    size_t CountDraws() const
    {
        return graphics_->CountCalls("DrawVertex2D") + graphics_->CountCalls("DrawIndexVertex2D");
    }
    size_t CountTrace(const std::string& what) const { return std::count(trace_.begin(), trace_.end(), what); }

    std::unique_ptr<hst::HSTLevel> level;
    testsupport::TempDir logDir_;
    bones::VAnimCache vanims_{bones::VAnimCache::NoPack{}};
    DecoEntryCache entries_;
    std::vector<std::string> trace_;
};

// Whether the quad of a draw call shows its texture turned over: the top-left corner carries
// the larger texture coordinates.
bool DecoDrawnMirrored(const RecordingGraphics::Call& call)
{
    const auto& v = call.vertices;
    // On an upright rectangle the sum x + y is smallest at the top-left corner and largest at the
    // bottom-right one, so the corners are found whatever order the vertices come in.
    const auto byCorner = [](const Vertex2D& a, const Vertex2D& b) { return a.x + a.y < b.x + b.y; };
    const Vertex2D& topLeft = *std::min_element(v.begin(), v.end(), byCorner);
    const Vertex2D& bottomRight = *std::max_element(v.begin(), v.end(), byCorner);
    // Both coordinates must be exchanged. A quad turned over in only one direction counts as not
    // mirrored.
    return topLeft.u > bottomRight.u && topLeft.v > bottomRight.v;
}

// Compares with a tolerance because the boxes come from sums and differences of floats. On the
// 1000-pixel width, 1e-5 is a hundredth of a pixel.
void DecoExpectNear(const Vec2& actual, const Vec2& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
}

TEST_F(HSTDecoTest, BoxIsTheOneTheLastDrawnKindLeaves)
{
    // Tile (3, 4) on a 32-pixel grid: P = (0.096, 0.256); T = (half a tile, a tile) = (0.016, 0.064).
    const Vec2 position(0.096f, 0.256f);
    // In pixels, tile (3, 4) starts at (96, 128), which gives 96 / 1000 = 0.096 and 128 / 500 =
    // 0.256. Half a tile is 16 / 1000 = 0.016 across, and a whole one is 32 / 500 = 0.064 down.
    const Vec2 anchor(0.016f, 0.064f);
    struct Case {
        const char* record;
        const char* kind;
        Vec2 boxMin;
        Vec2 boxMax;
        bool fromVAnim;
    };
    // The video entry's rectangle (0.2, 0.3)-(0.4, 0.6) is taken relative to P + T, lifted by half
    // the sprite's height when there is a sprite.
    const Vec2 video = position + anchor;
    // The poster is 0.064 high at scale 1, so the lift is 0.032. P + T is (0.112, 0.320) and
    // becomes (0.112, 0.288), which puts the box of "framed_show" at (0.088, 0.012) to (0.288,
    // 0.312).
    const Vec2 framedVideo = video - Vec2(0.0f, 0.032f);
    // The boxes of pictures and streams are half the scaled size to each side: the poster gives
    // 0.064 * 2 / 2 = 0.064 and the stream 0.1 * 2 / 2 = 0.1. "framed_tv" has both at scale 2, and
    // its 0.1 shows that the stream's box replaced the picture's.
    const Case cases[] = {
        {"poster", "sprite", {-0.064f, -0.064f}, {0.064f, 0.064f}, false},
        {"tv", "stream", {-0.1f, -0.1f}, {0.1f, 0.1f}, false},
        {"framed_tv", "stream", {-0.1f, -0.1f}, {0.1f, 0.1f}, false},
        {"show", "video", Vec2(0.2f, 0.3f) - video, Vec2(0.4f, 0.6f) - video, false},
        {"framed_show", "video", Vec2(0.2f, 0.3f) - framedVideo, Vec2(0.4f, 0.6f) - framedVideo, false},
        {"plant", "vanim", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        hst::HSTDeco* deco = AddDeco(c.record);
        ASSERT_NE(deco, nullptr);
        deco->Tick(0.0f);
        deco->Render({0.0f, 0.0f}, 1.0f);
        EXPECT_STREQ(deco->GetKindWord(), c.kind);
        Vec2 boxMin = c.boxMin;
        Vec2 boxMax = c.boxMax;
        if (c.fromVAnim) {
            // The animation reports absolute bounds, while the decoration keeps its box relative
            // to its position. The position is therefore taken off before the two are compared.
            deco->GetVAnim()->GetBounds(boxMin, boxMax);
            boxMin -= position;
            boxMax -= position;
            // Not the sprite's box, which was drawn first.
            EXPECT_GT(std::fabs(boxMax.y - 0.032f), 1e-3f);
        }
        DecoExpectNear(deco->GetBoxMin(), boxMin, "box minimum");
        DecoExpectNear(deco->GetBoxMax(), boxMax, "box maximum");
    }
}

// Several frames are drawn because a flip that exchanged stored corners again at each drawing
// would undo itself: mirrored, plain, mirrored. Every frame has to give the same answer.
TEST_F(HSTDecoTest, FlippedPicturesAndStreamsAreDrawnMirroredOnEveryFrame)
{
    const struct {
        const char* record;
        bool mirrored;
    } cases[] = {{"poster_flipped", true}, {"poster", false}, {"tv_flipped", true}, {"tv", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        hst::HSTDeco* deco = AddDeco(c.record);
        ASSERT_NE(deco, nullptr);
        for (int frame = 0; frame < 3; ++frame) {
            // Cleared for each frame, so that the draw found below belongs to this frame and not
            // to an earlier one.
            graphics_->ClearCalls();
            deco->Tick(0.1f);
            deco->Render({0.0f, 0.0f}, 1.0f);
            const auto* draw = graphics_->FindLast("DrawVertex2D");
            ASSERT_NE(draw, nullptr) << "frame " << frame;
            EXPECT_EQ(DecoDrawnMirrored(*draw), c.mirrored) << "frame " << frame;
            // The picture keeps its size: exchanged corners must not make it negative.
            EXPECT_GT(deco->GetBoxMax().x, 0.0f) << "frame " << frame;
        }
    }
}

TEST_F(HSTDecoTest, MarkLastsUntilClearedOrUntilItsTimeHasRunOut)
{
    struct Step {
        bool tag;        // SetTagged (flag, value) when set, else Tick (value)
        bool flag;
        float value;
        bool tagged;     // afterwards
        float remaining;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // The times in the first two and the last case are exact in binary, so subtracting them
    // reaches exactly 0 or 0.25 without rounding. A remaining time of 0 has two meanings that the
    // duration tells apart: with duration 0 the mark stays through a tick of 100, with duration
    // 1.5 the next positive tick ends it.
    const Case cases[] = {
        {"duration 0 lasts until cleared",
         {{true, true, 0.0f, true, 0.0f}, {false, false, 100.0f, true, 0.0f}, {false, false, 0.0f, true, 0.0f},
          {true, false, 0.0f, false, 0.0f}}},
        {"1.5 s still shows at exactly 0 left and goes below it",
         {{true, true, 1.5f, true, 1.5f}, {false, false, 1.0f, true, 0.5f}, {false, false, 0.5f, true, 0.0f},
          {false, false, 0.25f, false, 0.0f}}},
        {"ticks of 0 never end it",
         {{true, true, 0.5f, true, 0.5f}, {false, false, 0.0f, true, 0.5f}, {false, false, 0.5f, true, 0.0f},
          {false, false, 0.0f, true, 0.0f}, {false, false, 0.001f, false, 0.0f}}},
        {"marking again starts the time over",
         {{true, true, 1.0f, true, 1.0f}, {false, false, 0.75f, true, 0.25f}, {true, true, 1.0f, true, 1.0f},
          {false, false, 0.75f, true, 0.25f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hst::HSTDeco* deco = AddDeco("poster");
        ASSERT_NE(deco, nullptr);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            if (step.tag) deco->SetTagged(step.flag, step.value);
            else deco->Tick(step.value);
            // When the time runs out, the remaining time is set to 0 and does not stay negative: 0
            // - 0.25 in the second case is expected to read 0.
            EXPECT_EQ(deco->IsTagged(), step.tagged) << "step " << i;
            EXPECT_FLOAT_EQ(deco->GetTagTimer().remaining, step.remaining) << "step " << i;
            // A mark that has ended must also have lost its duration, whether it was cleared or
            // ran out.
            if (!step.tagged) {
                EXPECT_EQ(deco->GetTagTimer().duration, 0.0f) << "step " << i;
            }
        }
    }
}

TEST_F(HSTDecoTest, MarkOutlinesOnlyPicturesAndAnimationsAndRestoresTheirLook)
{
    // Differs from both white and the mark colour, so a colour left behind by the outline would
    // show up in the checks below.
    const num::ColorARGB colour = 0xFF102030;
    const struct {
        const char* record;
        bool outlined;
    } cases[] = {
        {"poster", true}, {"leafy", true}, {"tv", false}, {"show", false}, {"framed_tv", false}, {"framed_show", false},
    };
    // Without the shader first: the graphics object keeps a package once it has one.
    for (const bool shader : {false, true}) {
        if (shader) graphics_->AddShaderPackage("solid_color");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.record) + (shader ? " with the shader" : " without the shader"));
            hst::HSTUtil::ResetForTests();
            hst::HSTDeco* deco = AddDeco(c.record);
            ASSERT_NE(deco, nullptr);
            deco->SetColor(colour);
            deco->Tick(0.0f);
            graphics_->ClearCalls();
            deco->Render({0.0f, 0.0f}, 1.0f);
            // The unmarked drawing is the measure for the marked one. It is 0 for "show", whose
            // entry records no draw calls, and so the assertion below accepts a video in place of
            // a draw.
            const size_t plain = CountDraws();
            ASSERT_TRUE(plain > 0 || deco->GetVideo());

            deco->SetTagged(true, 0.0f);
            graphics_->ClearCalls();
            deco->Render({0.0f, 0.0f}, 1.0f);
            // Nine times the plain count means eight copies besides the body. The poster goes from
            // 1 draw to 9, while streams and videos stay at their plain count.
            EXPECT_EQ(CountDraws(), c.outlined ? 9 * plain : plain);
            // The shader is begun once for the whole outline and not once for each copy.
            EXPECT_EQ(graphics_->CountCalls("Shader::Begin"), c.outlined && shader ? 1u : 0u);
            if (c.outlined && shader) {
                EXPECT_EQ(graphics_->FindLast("Shader::Begin")->text, "solid_color");
                EXPECT_EQ(graphics_->FindLast("Shader::SetParameter")->text, "solid_color");
            }
            // The outline may change the colour and blending of the sprite and of the animation
            // parts only while it draws. What was set before must be back afterwards, or the next
            // frame would show the mark colour.
            EXPECT_EQ(deco->GetSprite().colour, colour);
            EXPECT_FALSE(deco->GetSprite().additive);
            if (deco->GetVAnim()) {
                EXPECT_EQ(deco->GetVAnim()->parts.front()->colour, colour);
            }
            if (!c.outlined || plain == 0) continue;
            // The copies in the mark colour without the shader; the body last, in its own colour,
            // with the standard blending back.
            const auto draws = graphics_->FindAll(deco->GetVAnim() ? "DrawIndexVertex2D" : "DrawVertex2D");
            // The body has to come last, otherwise the copies would cover it.
            ASSERT_FALSE(draws.back()->vertices.empty());
            EXPECT_EQ(draws.back()->vertices.front().color, colour);
            if (!shader) {
                EXPECT_EQ(draws.front()->vertices.front().color, hst::HSTDeco::kMarkColour);
                EXPECT_EQ(graphics_->GetTexStage(0, gfx::TSS_COLOROP), gfx::TOP_MODULATE);
            }
        }
    }
}

TEST_F(HSTDecoTest, StreamHoldsAtTickZeroAndPlaysOnAtTheNextPositiveTick)
{
    // DecoStream starts with its clip paused, so finding it running right after creation proves
    // that the decoration started it.
    hst::HSTDeco* deco = AddDeco("tv");
    ASSERT_NE(deco, nullptr);
    auto* stream = static_cast<DecoStream*>(deco->GetStream());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(graphics_->FindLast("CreateTheoraImage")->text, "video/tv.ogv");
    // Made playing and looping.
    EXPECT_FALSE(stream->clip.paused);
    EXPECT_TRUE(stream->IsLooping());
    const struct {
        float dt;
        bool paused;
    } steps[] = {{0.0f, true}, {0.04f, false}, {0.0f, true}, {0.0f, true}, {-0.04f, true}, {1e-6f, false}};
    // The sign of the step decides: zero and negative steps hold the clip, and any positive step,
    // even 1e-6, lets it run again. Two zeros in a row check that holding twice does not toggle it
    // back.
    for (const auto& step : steps) {
        deco->Tick(step.dt);
        EXPECT_EQ(stream->clip.paused, step.paused) << "dt " << step.dt;
    }
}

// A path is refused when it is absolute, names a drive or climbs out of the data folder.
// "video/../../tv.ogv" begins inside: the first ".." returns to the data folder and the second
// leaves it. Backslashes count as separators too.
TEST_F(HSTDecoTest, BadNamesLeaveTheirKindOutAndAreLoggedWhereTheDecorationChecksThem)
{
    const struct {
        const char* record;
        const char* logged;  // a line the decoration writes, or null for none of its own
        bool streamAsked;
    } cases[] = {
        {"tv_absolute", "video /tmp/tv.ogv lies outside the data folder", false},
        {"tv_up", "video ../tv.ogv lies outside the data folder", false},
        {"tv_up_inside", "video video/../../tv.ogv lies outside the data folder", false},
        {"tv_up_backslash", "lies outside the data folder", false},
        {"tv_drive", "video C:/tv.ogv lies outside the data folder", false},
        {"tv_missing", nullptr, true},
        {"anim_missing", nullptr, false},
        {"show_missing", nullptr, false},
        {"picture_missing", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        LogCapture::Clear();
        graphics_->ClearCalls();
        hst::HSTDeco* deco = AddDeco(c.record);
        // A bad picture, stream, animation or video name costs the decoration only that kind.
        // Creation itself fails only for the unknown record at the end of this test.
        ASSERT_NE(deco, nullptr);
        EXPECT_EQ(deco->GetStream(), nullptr);
        EXPECT_EQ(deco->GetVAnim(), nullptr);
        EXPECT_EQ(deco->GetVideo(), nullptr);
        // A refused path must not reach the graphics object at all. Checking only for a null
        // stream would not show the difference, since a missing file gives null as well.
        EXPECT_EQ(graphics_->CountCalls("CreateTheoraImage"), c.streamAsked ? 1u : 0u);
        if (c.logged) {
            EXPECT_TRUE(LogCapture::Contains(c.logged)) << LogCapture::Text();
            EXPECT_TRUE(LogCapture::Contains(std::string("Decoration ") + c.record)) << LogCapture::Text();
        } else {
            EXPECT_FALSE(LogCapture::Contains("Decoration ")) << LogCapture::Text();
        }
        // Whatever was left out, the decoration ticks, draws and answers the mouse.
        deco->Tick(0.1f);
        // Marked before drawing, so that the outline is also tried on a decoration that has
        // nothing to draw.
        deco->SetTagged(true, 0.0f);
        deco->Render({0.0f, 0.0f}, 1.0f);
        EXPECT_FALSE(deco->ContainsPoint({-5.0f, -5.0f}));
    }
    LogCapture::Clear();
    EXPECT_EQ(hst::HSTObj::CreateFromName("deco", level.get(), "no_such_record"), nullptr);
    EXPECT_TRUE(LogCapture::Contains("Unable to initialize object deco")) << LogCapture::Text();
}

TEST_F(HSTDecoTest, MouseHitsPicturesAndAnimationPartsButNeverStreamsOrVideos)
{
    // An offset and a zoom other than 1 make screen and world coordinates differ, so a hit test
    // that mixed them up would fail.
    level->SetCameraOffset({0.05f, 0.02f});
    level->SetZoom(2.0f);
    hst::HSTDeco* poster = AddDeco("poster");
    hst::HSTDeco* leafy = AddDeco("leafy");
    hst::HSTDeco* tv = AddDeco("tv");
    hst::HSTDeco* show = AddDeco("show");
    ASSERT_TRUE(poster && leafy && tv && show);
    // Hits are tested against what was last drawn, so the level has to tick and render before the
    // sprite's screen position and the part bounds can be read.
    level->Tick(0.0f);
    level->Render();
    const ui::UISprite& sprite = poster->GetSprite();
    const Vec2 centre = sprite.position + sprite.size * 0.5f;
    EXPECT_TRUE(poster->ContainsPoint(level->ScreenToWorld(centre)));
    // The top-left corner itself still counts as a hit, while a point 0.001 to its left, one pixel
    // of the 1000, does not.
    EXPECT_TRUE(poster->ContainsPoint(level->ScreenToWorld(sprite.position)));
    EXPECT_FALSE(poster->ContainsPoint(level->ScreenToWorld(sprite.position - Vec2(0.001f, 0.0f))));

    Vec2 partMin;
    Vec2 partMax;
    leafy->GetVAnim()->GetDrawnBounds(partMin, partMax);
    EXPECT_TRUE(leafy->ContainsPoint(level->ScreenToWorld((partMin + partMax) * 0.5f)));
    EXPECT_FALSE(leafy->ContainsPoint(level->ScreenToWorld(partMax + Vec2(0.01f, 0.01f))));

    // The stream's box holds the point; the stream is still not hit.
    const Vec2 tvCentre = tv->GetPosition() + (tv->GetBoxMin() + tv->GetBoxMax()) * 0.5f;
    EXPECT_FALSE(tv->ContainsPoint(tvCentre));
    EXPECT_FALSE(show->ContainsPoint(show->GetPosition()));
    // The click priority matches the SortOffset of -1.0 in the poster's record.
    EXPECT_EQ(poster->GetClickPriority(), -1.0f);
}

TEST_F(HSTDecoTest, HighlightDrawsTheBodyAgainBrightenedAndRestoresTheStage)
{
    for (const char* record : {"poster", "leafy"}) {
        SCOPED_TRACE(record);
        hst::HSTDeco* deco = AddDeco(record);
        ASSERT_NE(deco, nullptr);
        deco->Tick(0.0f);
        deco->SetHighlighted(true);
        graphics_->ClearCalls();
        deco->Render({0.0f, 0.0f}, 1.0f);
        const char* drawName = deco->GetVAnim() ? "DrawIndexVertex2D" : "DrawVertex2D";
        const auto draws = graphics_->FindAll(drawName);
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0]->vertices.front().color, 0xFFFFFFFFu);
        // The second pass is dark on purpose: 0x33 is 51 of 255, so a fifth of full brightness is
        // added to the body.
        EXPECT_EQ(draws[1]->vertices.front().color, 0xFF333333u);
        // The second pass adds the vertex colour; afterwards the stage modulates again.
        std::vector<std::string> names = graphics_->GetCallNames();
        // Finds the second draw by searching on from just behind the first. The count of 2
        // asserted above guarantees that both exist.
        const auto second = std::find(std::find(names.begin(), names.end(), drawName) + 1, names.end(), drawName);
        const auto add = std::find_if(graphics_->GetCalls().begin(), graphics_->GetCalls().end(), [](const auto& call) {
            return call.name == "SetTexStage" && call.ints.size() == 3 && call.ints[1] == gfx::TSS_COLOROP &&
                   call.ints[2] == gfx::TOP_ADD;
        });
        ASSERT_NE(add, graphics_->GetCalls().end());
        // The call list and the name list run in step, so positions in one can be compared with
        // positions in the other. The stage must be switched to adding before the second draw.
        EXPECT_LT(add - graphics_->GetCalls().begin(), second - names.begin());
        EXPECT_EQ(graphics_->GetTexStage(0, gfx::TSS_COLOROP), gfx::TOP_MODULATE);
        EXPECT_EQ(deco->GetSprite().colour, 0xFFFFFFFFu);
        deco->SetHighlighted(false);
    }
}

TEST_F(HSTDecoTest, VideoEntryIsBorrowedLoopingTickedMirroredAndGivenBackOnce)
{
    hst::HSTDeco* deco = AddDeco("framed_show");
    ASSERT_NE(deco, nullptr);
    // Exactly one request, made under the kind "video" with the file name as the record gives it.
    ASSERT_EQ(entries_.requests, std::vector<std::string>{"video:show.cut"});
    auto* entry = static_cast<DecoEntry*>(deco->GetVideo());
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->IsLooping());
    deco->Tick(0.25f);
    ASSERT_EQ(entry->ticks.size(), 1u);
    // The tick passes the time on unchanged and without forcing.
    EXPECT_EQ(entry->ticks[0], std::make_pair(0.25f, false));
    deco->Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(entry->renders, 1);
    EXPECT_TRUE(entry->IsMirrored());

    // Initialised again, the entry goes back and a new one comes; deleted, that one goes back.
    ASSERT_TRUE(deco->Init("framed_show"));
    // The first entry must be back after the second Init and must be listed once, or it would have
    // been leaked or returned twice.
    ASSERT_EQ(entries_.released, std::vector<cutscene::VFXEntry*>{entry});
    cutscene::VFXEntry* second = deco->GetVideo();
    ASSERT_NE(second, nullptr);
    level->RemoveObject(deco);
    // The entry is checked only after a tick, so the level is free to delete removed objects
    // there. The deco pointer must not be used any more from this point.
    level->Tick(0.0f);
    EXPECT_EQ(entries_.released, (std::vector<cutscene::VFXEntry*>{entry, second}));
}

TEST_F(HSTDecoTest, InitialisedAgainKeepsItsFirstNameAndShadowAndDropsThePicture)
{
    hst::HSTDeco* deco = AddDeco("shadowed");
    ASSERT_NE(deco, nullptr);
    deco->Tick(0.0f);
    ASSERT_TRUE(deco->GetSprite().HasImage());
    ASSERT_TRUE(deco->GetShadowSprite().HasImage());

    ASSERT_TRUE(deco->Init("leafy"));
    // An Init that fails must leave the decoration as it was: the animation of "leafy" is still
    // there below.
    EXPECT_FALSE(deco->Init("no_such_record"));
    deco->Tick(0.5f);
    deco->Tick(0.5f);
    // The record without a sprite shows none, also after ticks that load pictures.
    EXPECT_FALSE(deco->GetSprite().HasImage());
    EXPECT_NE(deco->GetVAnim(), nullptr);
    EXPECT_TRUE(deco->GetShadowSprite().HasImage());
    EXPECT_EQ(deco->GetName().GetName(), "shadowed");

    std::vector<hst::HSTObj*> found;
    // The look-up ignores case, and it uses the name from the first Init. "leafy" is now the
    // record in use but finds nothing.
    level->FindDecosByName(num::HashedName("SHADOWED"), found);
    EXPECT_EQ(found, std::vector<hst::HSTObj*>{deco});
    found.clear();
    level->FindDecosByName(num::HashedName("leafy"), found);
    EXPECT_TRUE(found.empty());

    // The action's picture shows until the record's comes back with the next Init.
    deco->SetImage("poster.png");
    EXPECT_TRUE(deco->GetSprite().HasImage());
    EXPECT_EQ(deco->GetImage(), "poster.png");
    ASSERT_TRUE(deco->Init("leafy"));
    EXPECT_FALSE(deco->GetSprite().HasImage());
}

TEST_F(HSTDecoTest, ShadowFollowsTheSpriteOnlyWhenBothAreReady)
{
    const struct {
        const char* record;
        bool shadow;
    } cases[] = {{"shadowed", true}, {"poster", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        hst::HSTDeco* deco = AddDeco(c.record);
        ASSERT_NE(deco, nullptr);
        deco->Tick(0.0f);
        // The sprite is drawn first because the shadow's height is compared with the sprite's
        // position below. Clearing the calls afterwards leaves only the shadow's own draw to
        // count.
        deco->Render({0.0f, 0.0f}, 1.0f);
        graphics_->ClearCalls();
        deco->RenderShadow({0.0f, 0.0f}, 1.0f);
        EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), c.shadow ? 1u : 0u);
        if (!c.shadow) continue;
        EXPECT_FLOAT_EQ(deco->GetShadowSprite().position.y, deco->GetSprite().position.y);
        // Centred under the tile's middle: 32 x 16 pixels is 0.032 wide.
        EXPECT_NEAR(deco->GetShadowSprite().position.x, 0.096f + 0.016f - 0.016f, 1e-5f);
    }
}

TEST_F(HSTDecoTest, DebugLabelNamesTheFirstKindInItsOrderAndTheData)
{
    // Records with two kinds show the order: the animation wins over the picture in "plant", and
    // the stream or video wins over it in the framed ones. The picture is named only when it
    // stands alone.
    const struct {
        const char* record;
        bool flag;
        const char* label;  // null: nothing drawn
    } cases[] = {
        {"plant", true, "vanim:plant"},          {"framed_tv", true, "stream:framed_tv"},
        {"framed_show", true, "video:framed_show"}, {"poster", true, "sprite:poster"},
        {"plant", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        hst::HSTDeco* deco = AddDeco(c.record);
        ASSERT_NE(deco, nullptr);
        // The flags are shared by the whole program, so the test switches this one off again at
        // its end.
        hst::GetDebugFlags()[hst::DRAW_DECO_DEBUG] = c.flag ? 1 : 0;
        FontManager::GetInstance().ResetForTests();
        deco->DebugDraw({0.0f, 0.0f}, 1.0f);
        const auto& queue = FontManager::GetInstance().GetQueue();
        if (c.label) {
            ASSERT_EQ(queue.size(), 1u);
            EXPECT_EQ(queue[0].text, c.label);
        } else {
            EXPECT_TRUE(queue.empty());
        }
    }
    hst::GetDebugFlags()[hst::DRAW_DECO_DEBUG] = 0;
    FontManager::GetInstance().ResetForTests();
}

// ---- Render groups -----------------------------------------------------------------------------

TEST_F(HSTDecoTest, BaseDecorationDrawsItsGroupAndTheLevelSkipsTheChildren)
{
    hsttest::TraceObj* seatA = AddTrace("seat_a");
    hsttest::TraceObj* seatB = AddTrace("seat_b");
    hst::HSTDeco* counter = AddDeco("counter");
    ASSERT_NE(counter, nullptr);
    // Made by the factory before the level listed it, so the group is gathered now, as the level
    // does after loading.
    EXPECT_TRUE(counter->GetChildren().empty());
    LogCapture::Clear();
    counter->InitializeSortOffset();
    // The children are listed in the order of ChildObjects, and the absent "ghost" is left out
    // without ending the search.
    EXPECT_EQ(counter->GetChildren(), (std::vector<hst::HSTObj*>{seatA, seatB}));
    // The flag tells the level that the base draws this object, so the level skips it in its own
    // pass.
    EXPECT_TRUE(seatA->GetExtraFlag() && seatB->GetExtraFlag());
    // The text is matched exactly as it is logged, including the missing space before "found".
    EXPECT_TRUE(LogCapture::Contains("RenderGroup counter_group -> seat_afound")) << LogCapture::Text();
    EXPECT_TRUE(LogCapture::Contains("RenderGroup counter_group -> ghost not found")) << LogCapture::Text();
    EXPECT_FALSE(LogCapture::Contains("[MSG_BADDATA]"));

    level->Render();
    // A count of 1 shows that both sides agree. It would be 2 if the level drew the child as well,
    // and 0 if the level skipped it and the base did not draw it.
    EXPECT_EQ(CountTrace("seat_a:render"), 1u);
    EXPECT_EQ(CountTrace("seat_b:overlay"), 1u);
    EXPECT_EQ(CountTrace("seat_a:shadow"), 1u);

    // The outline's copies leave the children out.
    trace_.clear();
    // A marked decoration draws its body nine times in all, but the child must appear once, with
    // the body and not with each copy.
    counter->SetTagged(true, 0.0f);
    counter->Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(CountTrace("seat_b:render"), 1u);
}

TEST_F(HSTDecoTest, ChildRemovedByTheLevelLeavesItsGroup)
{
    hsttest::TraceObj* seatA = AddTrace("seat_a");
    hsttest::TraceObj* seatB = AddTrace("seat_b");
    hst::HSTDeco* counter = AddDeco("counter");
    ASSERT_NE(counter, nullptr);
    counter->InitializeSortOffset();
    ASSERT_EQ(counter->GetChildren().size(), 2u);

    level->RemoveObject(seatA);
    level->Tick(0.0f);
    // The group holds plain pointers, so a child that the level removes has to be taken out, or
    // the base would go on drawing a deleted object.
    EXPECT_EQ(counter->GetChildren(), std::vector<hst::HSTObj*>{seatB});
    trace_.clear();
    level->Render();
    // The remaining child still gets its full sequence in this order: shadow, body, overlay.
    EXPECT_EQ(trace_, (std::vector<std::string>{"seat_b:shadow", "seat_b:render", "seat_b:overlay"}));
}

TEST_F(HSTDecoTest, OnlyTheBaseObjectGathersAGroup)
{
    // "lamp" is a child of a group whose base "desk" is not in the level; "mirror" lists itself.
    hsttest::TraceObj* seatC = AddTrace("seat_c");
    hsttest::TraceObj* seatD = AddTrace("seat_d");
    hst::HSTDeco* lamp = AddDeco("lamp");
    hst::HSTDeco* mirror = AddDeco("mirror");
    ASSERT_TRUE(lamp && mirror);
    LogCapture::Clear();
    lamp->InitializeSortOffset();
    mirror->InitializeSortOffset();
    EXPECT_TRUE(lamp->GetChildren().empty());
    // "lamp" is not the base of its group, so it neither gathers "seat_c" nor is flagged itself.
    // All of them stay with the level's own drawing.
    EXPECT_FALSE(seatC->GetExtraFlag() || lamp->GetExtraFlag());
    EXPECT_EQ(mirror->GetChildren(), std::vector<hst::HSTObj*>{seatD});
    // Had the base flagged itself, the level would skip it and "seat_d" would vanish with it. Had
    // it stayed in its own list, drawing it would call itself again.
    EXPECT_FALSE(mirror->GetExtraFlag());
    EXPECT_TRUE(LogCapture::Contains("lists its base object mirror among its children")) << LogCapture::Text();

    level->Render();
    // Each seat is drawn once but by a different route: "seat_c" by the level itself and "seat_d"
    // by its base "mirror".
    EXPECT_EQ(CountTrace("seat_c:render"), 1u);
    EXPECT_EQ(CountTrace("seat_d:render"), 1u);
}

TEST_F(HSTDecoTest, LoadedLevelGathersRenderGroupsAfterItsObjects)
{
    // The base stands before its children in the file, so gathering at the moment "counter" is
    // created would find none. The seats are listed in the opposite order to ChildObjects.
    data_.Write("levels/groups.lua", R"(HST = {
  Config = { Width = 10, Height = 10, BG = "" },
  Tiles = {},
  Objs = {
    { Type = "deco", Data = "counter", x = 3, y = 4, YOffset = 0, XOffset = 0 },
    { Type = "base", Data = "seat_b", x = 4, y = 4, YOffset = 0, XOffset = 0 },
    { Type = "base", Data = "seat_a", x = 2, y = 4, YOffset = 0, XOffset = 0 },
  },
})");
    ASSERT_TRUE(level->LoadFile("levels/groups.lua"));
    std::vector<hst::HSTObj*> found;
    level->FindDecosByName(num::HashedName("counter"), found);
    ASSERT_EQ(found.size(), 1u);
    const auto& children = static_cast<hst::HSTDeco*>(found[0])->GetChildren();
    ASSERT_EQ(children.size(), 2u);
    // The order comes from ChildObjects and not from the file, where "seat_b" stands first.
    EXPECT_EQ(children[0]->GetData(), "seat_a");
    EXPECT_EQ(children[1]->GetData(), "seat_b");
    EXPECT_EQ(found[0]->GetSortOffset(), 0.0f);
}

} // namespace
