// World objects: the factory by type name, placement and offsets across screen sizes, the
// state in the level file, and the draw and pick orders.
#include "hst_obj_fixture.h"

#include "core/file_io.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "graphics/debug_draw.h"
#include "graphics/shader.h"
#include "hst/data/hst_config.h"

#include <cstdio>
#include <initializer_list>

namespace {

using hst::HSTObj;
using hsttest::MakeKind;
using hsttest::TraceObj;

// A creator registered under a name stays there after the test, so SetUp swaps the one of "actor"
// for MakeNothing and TearDown registers the configuration's again. A test that needs a working
// actor registers its own creator over MakeNothing in its body.
class HSTObjFactoryTest : public hsttest::HSTObjTest {
protected:
    // "actor" stands for a kind whose creator gives no object; afterwards it goes through the
    // configuration again, as the framework has it, whatever test runs next.
    void SetUp() override
    {
        HSTObjTest::SetUp();
        HSTObj::Register("actor", &MakeNothing, true);
    }
    void TearDown() override
    {
        // The configuration is looked up when an actor is created, not when this creator is
        // registered.
        HSTObj::Register(
            "actor", [](hst::HSTLevel* l) -> HSTObj* { return hst::HSTConfig::Instance().CreateActor(l); }, true);
        HSTObjTest::TearDown();
    }
    static HSTObj* MakeNothing(hst::HSTLevel*) { return nullptr; }
};

// The object gets no trace, so its deletion writes nothing. Whoever receives the pointer owns it.
HSTObj* MakeTraceObj(hst::HSTLevel* level) { return new TraceObj(level); }

// A global count, because a creator is handed just the level and has no way to pass a counter on
// to the object it makes.
int g_refusedDeleted = 0;

// Refuses its Init whatever the data, which leaves the factory holding a finished object that it
// has to dispose of.
class RefusingObj : public HSTObj {
public:
    using HSTObj::HSTObj;
    ~RefusingObj() override { ++g_refusedDeleted; }
    bool Init(const std::string&) override { return false; }
};

HSTObj* MakeRefusingObj(hst::HSTLevel* level) { return new RefusingObj(level); }

// The name stays as typed, while the hash is the one of "base" for all three spellings: comparing
// kinds by hash ignores case, comparing them by name would not.
TEST_F(HSTObjFactoryTest, BaseIsFoundWhateverTheCaseAndKeepsTheNameAsGiven)
{
    for (const char* name : {"base", "BASE", "bAsE"}) {
        // The factory returns a raw pointer that the caller owns. Here the object goes at the end
        // of its pass, before TearDown destroys the level it was built with.
        std::unique_ptr<HSTObj> obj(HSTObj::CreateFromName(name, level.get(), "plant"));
        ASSERT_NE(obj, nullptr) << name;
        EXPECT_EQ(obj->GetTypeName(), name);
        EXPECT_EQ(static_cast<uint32_t>(obj->GetTypeHash()), num::HashName("base"));
        EXPECT_EQ(obj->GetData(), "plant");
        EXPECT_TRUE(obj->IsVisible());
        EXPECT_FALSE(obj->IsActor() || obj->IsProp() || obj->IsDeco()) << name;
    }
    // The bare prefix matches the error, warning and bad-data tags alike, so this rules out a
    // complaint of any of these kinds.
    EXPECT_FALSE(Logged("[MSG_"));
}

// Whether no creator answers to the name or the creator itself returns null, the caller sees the
// same null and the same log line.
TEST_F(HSTObjFactoryTest, TypesWithoutAnObjectAreLoggedErrorsAndGiveNull)
{
    // "actor" is made to give no object (see the fixture).
    for (const char* name : {"tree", "", "actor"}) {
        // Without clearing, the message of the first pass would satisfy the checks of the later
        // ones.
        testsupport::LogCapture::Clear();
        EXPECT_EQ(HSTObj::CreateFromName(name, level.get(), "x"), nullptr) << name;
        EXPECT_TRUE(Logged("[MSG_ERROR]")) << name;
        EXPECT_TRUE(Logged(std::string("Unable to create object ") + name)) << testsupport::LogCapture::Text();
    }
}

// Here the object is made and its Init turns the data down, so the message says "initialize" and
// not "create". The kind is logged in the case it was asked for, "PROP" and "deco".
TEST_F(HSTObjFactoryTest, PropOrDecoOfAnUnknownRecordIsRefusedByItsInit)
{
    // The line names the record that was refused, not only its kind.
    EXPECT_EQ(HSTObj::CreateFromName("PROP", level.get(), "no_such_prop"), nullptr);
    EXPECT_TRUE(Logged("Unable to initialize object PROP \"no_such_prop\"")) << testsupport::LogCapture::Text();
    // The log is not cleared in between, but the two expected lines differ in kind and record, so
    // the first cannot pass for the second.
    EXPECT_EQ(HSTObj::CreateFromName("deco", level.get(), "no_such_deco"), nullptr);
    EXPECT_TRUE(Logged("Unable to initialize object deco \"no_such_deco\"")) << testsupport::LogCapture::Text();
}

// A missing level is no logged error, unlike an unknown type: the captured text must be empty, not
// merely free of message tags.
TEST_F(HSTObjFactoryTest, NullLevelGivesNullSilently)
{
    EXPECT_EQ(HSTObj::CreateFromName("base", nullptr, "x"), nullptr);
    EXPECT_TRUE(testsupport::LogCapture::Text().empty());
}

TEST_F(HSTObjFactoryTest, RefusedInitDeletesTheObjectAndLogs)
{
    // TearDown puts back "actor" alone, so this registration stays. The name is used by no other
    // test here.
    HSTObj::Register("test_refusing", &MakeRefusingObj, false);
    // The count is global and may hold deletions from an earlier run of the test.
    g_refusedDeleted = 0;
    EXPECT_EQ(HSTObj::CreateFromName("Test_Refusing", level.get(), "x"), nullptr);
    // The caller gets null and could not delete the object itself: 0 would mean a leak, 2 a double
    // deletion.
    EXPECT_EQ(g_refusedDeleted, 1);
    EXPECT_TRUE(Logged("[MSG_ERROR]"));
    EXPECT_TRUE(Logged("Unable to initialize object Test_Refusing"));
}

TEST_F(HSTObjFactoryTest, RegisteredActorKindAnswersUnderEitherCase)
{
    // Takes the place of the MakeNothing registered in SetUp; the last registration under a name
    // is the one that counts.
    HSTObj::Register("actor", &MakeTraceObj, true);
    for (const char* name : {"actor", "ACTOR"}) {
        std::unique_ptr<HSTObj> obj(HSTObj::CreateFromName(name, level.get(), "owner"));
        ASSERT_NE(obj, nullptr) << name;
        EXPECT_NE(dynamic_cast<TraceObj*>(obj.get()), nullptr);
        // TraceObj does not override IsActor, so the answer comes from the type name the factory
        // gave it, and "ACTOR" must count as well.
        EXPECT_TRUE(obj->IsActor()) << name;
        EXPECT_FALSE(obj->IsProp() || obj->IsDeco());
    }
}

// ---- Placement ----------------------------------------------------------------------------

class HSTObjPlaceTest : public hsttest::HSTObjTest {
protected:
    // Runs the text and loads the object from its global table "O".
    static void LoadFrom(HSTObj& obj, const std::string& text)
    {
        // Declared before the reader, which works on this state, so that the state is destroyed
        // after it.
        script::ScopedState state;
        vfs::FileData file;
        file.name = "level.lua";
        file.Assign(text.data(), static_cast<uint32_t>(text.size()));
        ASSERT_TRUE(script::ScriptHelper::DoBlock(state.Get(), file));
        script::ReadLua reader;
        reader.Attach(state.Get(), false);
        // The reader has to stand inside the object's table before LoadState reads its keys. A
        // failed ASSERT leaves just this helper; the calling test runs on.
        ASSERT_TRUE(reader.PushTable("O"));
        EXPECT_TRUE(obj.LoadState(reader));
    }
    // Gives the text of the object's state as a table "O", the form LoadFrom reads, so a saved
    // object can be loaded straight back.
    static std::string SaveText(HSTObj& obj)
    {
        script::WriteLua writer;
        EXPECT_TRUE(writer.OpenMemory());
        writer.BeginTable("O");
        EXPECT_TRUE(obj.SaveState(writer));
        writer.EndTable(false);
        // The cast relies on the writer having been opened with OpenMemory above.
        auto* file = static_cast<util::MemoryFile*>(writer.GetFile());
        // The text is copied by its length, and before Close, so the result does not depend on the
        // writer's buffer afterwards.
        std::string text(reinterpret_cast<const char*>(file->GetBuffer()), file->GetSize());
        writer.Close();
        return text;
    }
    static void ExpectAt(const HSTObj& obj, const math::Vec2& position)
    {
        EXPECT_FLOAT_EQ(obj.GetPosition().x, position.x);
        EXPECT_FLOAT_EQ(obj.GetPosition().y, position.y);
    }
};

// Tiles are 32 pixels in screen fractions, about 0.0234 wide and 0.0417 high at 1366 x 768. The
// default box is counted in tiles from the object's position: 0.1 to the left, 1.2 to the right, 3
// up and 1.1 down, so its top lies at -0.125.
TEST_F(HSTObjPlaceTest, ConstructedBoxAndTileSizeFollowTheScreen)
{
    TraceObj obj(level.get());
    EXPECT_FLOAT_EQ(level->GetTileWidth(), 32.0f / 1366.0f);
    EXPECT_FLOAT_EQ(level->GetTileHeight(), 32.0f / 768.0f);
    EXPECT_FLOAT_EQ(obj.GetBoxMin().x, -0.1f * 32.0f / 1366.0f);
    EXPECT_FLOAT_EQ(obj.GetBoxMin().y, -3.0f * 32.0f / 768.0f);
    EXPECT_FLOAT_EQ(obj.GetBoxMax().x, 1.2f * 32.0f / 1366.0f);
    EXPECT_FLOAT_EQ(obj.GetBoxMax().y, 1.1f * 32.0f / 768.0f);
}

TEST_F(HSTObjPlaceTest, SetTilePlacesOnTheGridOnlyAndOffsetsMoveLeftAndUp)
{
    // The origin is added to the tile corner and the offsets are taken off. For tile (65,47) that
    // gives x = 0.1 + 65 x 0.023426 - 0.01, about 1.613: a position may well lie beyond the
    // screen.
    level->SetOrigin({0.1f, 0.2f});
    const math::Vec2 tile = level->GetTileSize();
    TraceObj obj(level.get());
    obj.SetXOffset(0.01f);
    obj.SetYOffset(0.02f);
    struct Case {
        int32_t x, y;
        bool placed;
    };
    // The grid is 66 by 48, so (65,47) is its last tile. The refused cases leave one coordinate
    // valid, which shows that either one off the grid is enough to refuse the move.
    const Case cases[] = {{0, 0, true}, {65, 47, true}, {66, 0, false}, {0, 48, false}, {-1, 3, false}, {3, -1, false}};
    obj.SetTile(5, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Back to a known tile first, so that a refused move can be told by the object still
        // standing on (5,6).
        obj.SetTile(5, 6);
        obj.SetTile(c.x, c.y);
        const int32_t x = c.placed ? c.x : 5;
        const int32_t y = c.placed ? c.y : 6;
        EXPECT_EQ(obj.GetTileX(), x);
        EXPECT_EQ(obj.GetTileY(), y);
        ExpectAt(obj, math::Vec2(0.1f + x * tile.x - 0.01f, 0.2f + y * tile.y - 0.02f));
    }
}

TEST_F(HSTObjPlaceTest, BetweenTilesStandsOnTheFirstAndMovesAlongTheCorners)
{
    const math::Vec2 tile = level->GetTileSize();
    TraceObj obj(level.get());
    // A quarter of the way from (4,4) to (5,6) is 4 + 0.25 x 1 = 4.25 across and 4 + 0.25 x 2 =
    // 4.5 down. The tile stays the first one whatever the fraction, so tile and position differ on
    // purpose.
    obj.SetTileBetween(4, 4, 5, 6, 0.25f);
    EXPECT_EQ(obj.GetTileX(), 4);
    EXPECT_EQ(obj.GetTileY(), 4);
    ExpectAt(obj, math::Vec2(4.25f * tile.x, 4.5f * tile.y));
    // Off the grid nothing changes, even towards a tile that exists.
    obj.SetTileBetween(-1, 4, 5, 6, 0.5f);
    EXPECT_EQ(obj.GetTileX(), 4);
    ExpectAt(obj, math::Vec2(4.25f * tile.x, 4.5f * tile.y));
}

// The target starts with neither tile nor offset of its own. Had the offset been left behind, its
// position would be 0.003 off the source's.
TEST_F(HSTObjPlaceTest, CopyPositionGivesTheSameTileAndOffsets)
{
    TraceObj from(level.get());
    from.SetXOffset(0.003f);
    from.SetTile(7, 9);
    TraceObj to(level.get());
    from.CopyPositionTo(to);
    EXPECT_EQ(to.GetTileX(), 7);
    EXPECT_EQ(to.GetTileY(), 9);
    EXPECT_FLOAT_EQ(to.GetXOffset(), 0.003f);
    ExpectAt(to, from.GetPosition());
}

// Compares the whole text, so key order, tabs, trailing commas, six decimals and the escaped
// quotes are all fixed by it. YOffset is written before XOffset, and at 1366 x 768 the offsets are
// saved unscaled.
TEST_F(HSTObjPlaceTest, SavedKeysInTheirOrder)
{
    std::unique_ptr<HSTObj> obj(HSTObj::CreateFromName("base", level.get(), "plant \"big\""));
    ASSERT_NE(obj, nullptr);
    obj->SetXOffset(0.01f);
    obj->SetYOffset(0.02f);
    obj->SetTile(3, 4);
    EXPECT_EQ(SaveText(*obj), "O =\n{\n\tType = \"base\",\n\tData = \"plant \\\"big\\\"\",\n\tx = 3,\n\ty = 4,\n"
                              "\tYOffset = 0.020000,\n\tXOffset = 0.010000,\n}\n");
}

TEST_F(HSTObjPlaceTest, OffsetsAreSavedAsPixelsOfA1366By768Screen)
{
    struct Case {
        uint32_t width, height;
        const char* savedX;
        const char* savedY;
    };
    // An offset is saved times the screen size over 1366 or 768: 0.01 x 2732 / 1366 = 0.02, and
    // 0.01 x 683 / 1366 = 0.005. The same number of pixels thus gives the same saved value on
    // whatever screen it was set.
    const Case cases[] = {
        {1366, 768, "XOffset = 0.010000,", "YOffset = 0.020000,"},
        {2732, 1536, "XOffset = 0.020000,", "YOffset = 0.040000,"},
        {683, 384, "XOffset = 0.005000,", "YOffset = 0.010000,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width));
        gfx::SetScreenSize(c.width, c.height);
        TraceObj obj(level.get());
        obj.SetXOffset(0.01f);
        obj.SetYOffset(0.02f);
        obj.SetTile(2, 3);
        const std::string text = SaveText(obj);
        EXPECT_NE(text.find(c.savedX), std::string::npos) << text;
        EXPECT_NE(text.find(c.savedY), std::string::npos) << text;
        // Back at the same screen size the offsets and the position are the same.
        TraceObj loaded(level.get());
        LoadFrom(loaded, text);
        // Compared with a tolerance, because the offset went through text of six decimals and a
        // scaling in both directions.
        EXPECT_NEAR(loaded.GetXOffset(), 0.01f, 1e-6f);
        EXPECT_NEAR(loaded.GetYOffset(), 0.02f, 1e-6f);
        EXPECT_EQ(loaded.GetTileX(), 2);
        EXPECT_NEAR(loaded.GetPosition().x, obj.GetPosition().x, 1e-6f);
        EXPECT_NEAR(loaded.GetPosition().y, obj.GetPosition().y, 1e-6f);
    }
}

// The reverse of saving: 0.02 x 1366 / 2732 = 0.01. The text is written by hand, so an error that
// cancels out between saving and loading would still show.
TEST_F(HSTObjPlaceTest, LoadAtTwiceTheWidthHalvesTheOffset)
{
    gfx::SetScreenSize(2732, 1536);
    TraceObj obj(level.get());
    LoadFrom(obj, "O = { x = 1, y = 2, XOffset = 0.02, YOffset = 0.04 }");
    EXPECT_FLOAT_EQ(obj.GetXOffset(), 0.01f);
    EXPECT_FLOAT_EQ(obj.GetYOffset(), 0.02f);
}

// Loading differs from SetTile, which drops an off-grid tile altogether: here the tile read is
// kept and just the position stays. Missing keys read as 0, so the last case moves the object to
// (0,0) instead of leaving it on (5,5).
TEST_F(HSTObjPlaceTest, OffGridLoadKeepsTheTileReadAndThePositionItHad)
{
    struct Case {
        const char* text;
        int32_t x, y;
        bool placed;
    };
    const Case cases[] = {
        {"O = { x = 65, y = 47 }", 65, 47, true},
        {"O = { x = 66, y = 0 }", 66, 0, false},
        {"O = { x = -1, y = 5 }", -1, 5, false},
        {"O = { x = 3, y = 48 }", 3, 48, false},
        {"O = { Type = \"base\" }", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TraceObj obj(level.get());
        obj.SetTile(5, 5);
        const math::Vec2 before = obj.GetPosition();
        LoadFrom(obj, c.text);
        EXPECT_EQ(obj.GetTileX(), c.x);
        EXPECT_EQ(obj.GetTileY(), c.y);
        ExpectAt(obj, c.placed ? level->GetTileCorner(c.x, c.y) : before);
    }
}

// Depth is (row + sort offset) x tile height, read here after a Tick: 10.5 / 24 = 0.4375, then 8 /
// 24 = 0.3333. No Tick follows the restore, so the last check is about the offset alone.
TEST_F(HSTObjPlaceTest, DepthIsTheRowWithItsSortOffset)
{
    TraceObj obj(level.get());
    obj.SetTile(3, 10);
    obj.SetSortOffset(0.5f);
    obj.Tick(0.1f);
    EXPECT_FLOAT_EQ(obj.GetDepth(), 10.5f * level->GetTileHeight());
    obj.SaveSortOffset();
    obj.SetSortOffset(-2.0f);
    obj.Tick(0.1f);
    EXPECT_FLOAT_EQ(obj.GetDepth(), 8.0f * level->GetTileHeight());
    obj.RestoreSortOffset();
    EXPECT_FLOAT_EQ(obj.GetSortOffset(), 0.5f);
}

TEST_F(HSTObjPlaceTest, HitBoxIncludesItsEdges)
{
    TraceObj obj(level.get());
    // The box is relative to the position, so it covers 0.25 to 0.75 across and 0 to 0.625 down.
    // These bounds are exact in binary, which lets the edge points be tested without a tolerance.
    obj.SetBox({-0.25f, -0.5f}, {0.25f, 0.125f});
    obj.SetPosition({0.5f, 0.5f});
    struct Case {
        math::Vec2 point;
        bool inside;
    };
    const Case cases[] = {{{0.25f, 0.0f}, true},     {{0.75f, 0.625f}, true},    {{0.2499f, 0.3f}, false},
                          {{0.7501f, 0.3f}, false}, {{0.5f, -0.0001f}, false}, {{0.5f, 0.6251f}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(obj.ContainsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
}

// The sideways direction decides first, however small: -0.001 across and 5 down is still
// "leftface". With no sideways part, up is "backface" and anything else, standing still included,
// is "frontface".
TEST(HSTObjFacingTest, FacingNamesByDirection)
{
    struct Case {
        float dx, dy;
        const char* name;
    };
    const Case cases[] = {{-1, -1, "leftface"}, {-0.001f, 5, "leftface"}, {1, -1, "rightface"},
                          {0, -1, "backface"},  {0, 1, "frontface"},      {0, 0, "frontface"}};
    for (const Case& c : cases) EXPECT_STREQ(HSTObj::FacingName(c.dx, c.dy), c.name) << c.dx << "," << c.dy;
}

// ---- Lifetime -----------------------------------------------------------------------------

class CountedShader : public Shader {
public:
    // The counter belongs to the test and must outlive the shader, whose destructor writes to it.
    explicit CountedShader(int* deleted) : deleted_(deleted) {}
    ~CountedShader() override { ++*deleted_; }
    bool IsValid() override { return true; }
    void SetParameter(const std::string&, int32_t) override {}
    void SetParameter(const std::string&, const math::Vec4&) override {}
    void SetParameter(const std::string&, const math::Vec2&) override {}
    void SetParameter(const std::string&, float) override {}
    void Begin() override {}
    void End() override {}
    Shader* Clone() override { return nullptr; }

private:
    int* deleted_;
};

TEST_F(HSTObjPlaceTest, OwnedShadersGoWithTheObjectAndTheFocusIsForgotten)
{
    int deleted = 0;
    // Lives on the stack, so the object must not delete it. Its own destructor counts too, but
    // after the last check.
    CountedShader borrowed(&deleted);
    {
        TraceObj obj(level.get());
        // The level holds a plain pointer to its focus, so the object's end has to clear it or the
        // pointer would dangle.
        level->SetFocus(&obj);
        obj.SetShader(new CountedShader(&deleted), true);
        obj.SetShader(&borrowed, false);
        EXPECT_EQ(deleted, 1) << "the owned shader goes when replaced";
        // Replaces the borrowed shader, which must not be deleted: the count stays at 1.
        obj.SetShader(new CountedShader(&deleted), true);
        Shader* same = obj.GetShader();
        obj.SetShader(same, true);
        EXPECT_EQ(deleted, 1) << "giving the object its own shader again keeps it";
    }
    EXPECT_EQ(deleted, 2) << "and the last owned one goes with the object";
    EXPECT_EQ(level->GetFocus(), nullptr);
}

TEST_F(HSTObjPlaceTest, DebugDrawQueuesTileBoxHitBoxAndLine)
{
    dd::Manager& dd = dd::Manager::GetInstance();
    // The manager is shared and may already hold shapes, so the checks count what is added.
    const uint32_t boxes = dd.GetBoxCount();
    const uint32_t lines = dd.GetLineCount();
    TraceObj obj(level.get());
    obj.DebugDraw({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(dd.GetBoxCount(), boxes + 2);
    EXPECT_EQ(dd.GetLineCount(), lines + 1);
}

// ---- Orders -------------------------------------------------------------------------------

// Two objects by their forms and the value the order reads (depth or click priority), with
// whether the order puts a before b and b before a.
struct OrderCase {
    const char* a;
    float aValue;
    const char* b;
    float bValue;
    bool aFirst, bFirst;
};

// Both directions are asked, as a sorting order must not put two objects before each other; false
// both ways means a tie. The setter picks the value under test, depth or click priority, and the
// rest of the objects stays alike.
void ExpectOrder(hst::HSTLevel* level, std::initializer_list<OrderCase> cases,
                 bool (*less)(const HSTObj&, const HSTObj&), void (HSTObj::*setValue)(float))
{
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        auto a = MakeKind(level, c.a);
        auto b = MakeKind(level, c.b);
        ((*a).*setValue)(c.aValue);
        ((*b).*setValue)(c.bValue);
        EXPECT_EQ(less(*a, *b), c.aFirst);
        EXPECT_EQ(less(*b, *a), c.bFirst);
    }
}

// A smaller depth wins whatever the kind. At equal depth the ranks are other kinds, plain actors,
// cleaners, then self, which outranks cleaner when an actor has both groups. Groups count for
// actors alone: "prop:self" still comes before a plain actor.
TEST_F(HSTObjPlaceTest, DrawOrderByDepthThenActorsCleanersAndSelfLast)
{
    ExpectOrder(level.get(),
                {
                    {"prop", 1, "prop", 2, true, false},
                    {"prop", 1, "actor", 2, true, false},
                    {"actor:self", 1, "prop", 2, true, false},
                    {"prop", 1, "actor", 1, true, false},
                    {"base", 1, "ACTOR", 1, true, false},
                    {"actor", 1, "actor:cleaner", 1, true, false},
                    {"actor:cleaner", 1, "actor:self", 1, true, false},
                    {"actor", 1, "actor:self", 1, true, false},
                    {"actor:cleaner", 1, "actor:self,cleaner", 1, true, false},
                    {"prop:self", 1, "actor", 1, true, false},
                    {"prop", 1, "deco", 1, false, false},
                    {"actor", 1, "actor", 1, false, false},
                    {"actor:self", 1, "actor:self", 1, false, false},
                },
                &HSTObj::DrawOrderLess, &HSTObj::SetDepth);
}

// True means picked first. A customer actor beats other kinds even at 1 against 500, unless the
// other side has the exclusive priority. Against another actor the customer has no advantage, so 3
// beats 1, and the group does nothing for a prop.
TEST_F(HSTObjPlaceTest, PickOrderPrefersCustomersThenHigherPriority)
{
    constexpr float kX = HSTObj::kExclusiveClickPriority;
    ExpectOrder(level.get(),
                {
                    {"prop", 2, "actor", 1, true, false},
                    {"actor:customer", 1, "prop", 2, true, false},
                    {"actor:customer", 1, "base", 500, true, false},
                    {"prop", kX, "actor:customer", 1, true, false},
                    {"prop", 5000, "actor:customer", kX, true, false},
                    {"actor", 3, "actor:customer", 1, true, false},
                    {"base", 3, "prop:customer", 1, true, false},
                    {"actor:customer", 1, "actor:customer", 1, false, false},
                    {"prop", 2, "deco", 2, false, false},
                },
                &HSTObj::PickOrderLess, &HSTObj::SetClickPriority);
}

} // namespace
