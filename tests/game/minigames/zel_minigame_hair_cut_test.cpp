// The hair cut on the fixture level: strands placed on hair shapes read from hit masks, snipped
// one per press through the UI manager, and the start refused for hair it cannot read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/file_io.h"
#include "core/random.h"
#include "game/minigames/zel_minigame_hair_cut.h"
#include "game/minigames/zel_minigame_makeup.h"
#include "game/rules/zel_actor.h"
#include "graphics/alpha_mask.h"
#include "zel_minigame_fixture.h"

namespace {

using namespace zeltest;
using Shape = ZELMinigameHairCut::HairShape;
using Solid = std::function<bool(int32_t, int32_t)>;

// The bits of a w x h picture in its power-of-two texture, set where the shape is solid.
std::vector<uint8_t> HairCutMaskBits(uint32_t w, uint32_t h, const Solid& solid)
{
    // Bits are addressed by the padded texture width, not the picture's own. A 40-pixel-wide
    // picture sits in a 64-wide texture, so row y starts at bit y * 64, and stepping by 40 would
    // shear the shape.
    const uint32_t tw = gfx::PaddedTextureSide(w), th = gfx::PaddedTextureSide(h);
    // The byte count is rounded up, so a bit count that is not a multiple of eight still gets room
    // for its last bits. All bits start clear, which leaves the padding beyond the picture empty.
    std::vector<uint8_t> bits((tw * th + 7) / 8, 0);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            if (solid(static_cast<int32_t>(x), static_cast<int32_t>(y))) {
                // The lowest bit of a byte is its leftmost pixel. With a 64-wide texture, pixel
                // (10, 5) is bit 330, which is bit 2 of byte 41.
                bits[(y * tw + x) / 8] |= static_cast<uint8_t>(1u << ((y * tw + x) % 8));
            }
        }
    }
    return bits;
}

// A hair growing wider downwards over rows 4 to 35, with a loose tuft apart below it.
bool TrapezoidHair(int32_t x, int32_t y)
{
    // The tuft on rows 37 and 38 is cut off from the main body by the empty row 36, so a reader
    // that stops at the first gap must leave it out.
    if (y >= 37 && y <= 38) return x >= 18 && x <= 21;
    // Integer division widens the hair by a column on each side every second row: columns 16 to 23
    // on row 4, 14 to 25 on row 9, 8 to 31 on row 20, 3 to 36 on row 30.
    return y >= 4 && y <= 35 && x >= 16 - (y - 4) / 2 && x <= 23 + (y - 4) / 2;
}
// Solid up to the picture's right and bottom edges.
bool EdgeHair(int32_t x, int32_t y) { return y >= 5 && x >= 10; }
// One column from the top edge to the bottom edge.
bool LineHair(int32_t x, int32_t) { return x == 5; }
// Leaves the mask wholly clear, for the case where a picture exists but has no hair in it.
bool NoHair(int32_t, int32_t) { return false; }
// Columns 3 to 16 and rows 2 to 17 of a 20 x 20 picture. The margins are uneven, so a strand
// placed from the full picture size could be told apart from one placed by this shape.
bool MaskedHair(int32_t x, int32_t y) { return y >= 2 && y <= 17 && x >= 3 && x <= 16; }

// One hit mask to be packed. The name must match a sprite added in AddFixtureData and the size
// must match that sprite's declared Width and Height, since the mask is laid out from these
// numbers.
struct HairPicture {
    const char* name;
    uint32_t w;
    uint32_t h;
    Solid solid;
};
// There is an entry for c_masked_mask but none for c_masked itself, so the shape of that picture
// can come only from its companion.
const HairPicture kHairPictures[] = {
    {"c_hair", 40, 40, TrapezoidHair}, {"c_edge", 30, 20, EdgeHair},          {"c_line", 16, 60, LineHair},
    {"c_empty", 20, 20, NoHair},       {"c_masked_mask", 20, 20, MaskedHair},
};

// Runs hair cuts on the shared fixture. The base SetUp calls AddFixtureData for the table rows,
// and this class's SetUp then packs the shaped masks and rewrites the actor table. Tests make a
// customer with Customer, start a game on her with Play, let Tick open the popup and snip with
// Click.
class ZELMinigameHairCutTest : public ZELMinigameFixture {
public:
    // Called from the base SetUp before the tables are written. The rows are pasted as text after
    // the fixture's own, so each must end in a comma.
    void AddFixtureData(MinigameFixtureData& data) override
    {
        // The base copies each listed panel out of the demo data. The mg_fill_mask panel that
        // c_cut_bare uses is already on its list.
        data.panels.push_back("mg_hair_cut");
        // The p0, p99 and p42 records probe how StrayCount is read: below the range, above it, and
        // given twice. The c_cut_bare record names a panel made for another game, which has no
        // hair widget.
        data.games += R"(
  { Name = "c_cut_easy", Type = "hair_cut", UIPanel = "mg_hair_cut", Cursor = "t_cursor", Timeout = 30,
    RewardScore = 90, Parameters = "StrayCount[3], CanSkip, AutoClose, PauseLevel" },
  { Name = "c_cut_hard", Type = "hair_cut", UIPanel = "mg_hair_cut", Timeout = 20, RewardScore = 150,
    Parameters = "StrayCount[25], CanSkip, AutoClose, PauseLevel" },
  { Name = "c_cut_one", Type = "hair_cut", UIPanel = "mg_hair_cut", Timeout = 30, Parameters = "StrayCount[1]" },
  { Name = "c_cut_p0", Type = "hair_cut", UIPanel = "mg_hair_cut", Parameters = "StrayCount[0]" },
  { Name = "c_cut_p99", Type = "hair_cut", UIPanel = "mg_hair_cut", Parameters = "StrayCount[99]" },
  { Name = "c_cut_p42", Type = "hair_cut", UIPanel = "mg_hair_cut", Parameters = "StrayCount[4], StrayCount[2]" },
  { Name = "c_cut_bare", Type = "hair_cut", UIPanel = "mg_fill_mask", Parameters = "StrayCount[3]" },
)";
        // Back images are named without the prefix, strand images with it: Dana's "hair" becomes
        // c_hair, while "c_str" is used as written. Ella's hair is empty, Fay has no strands and
        // Gina no back image, each for one refused start. Dana and Hana have a second style that
        // differs from the first in both hair and strands.
        data.actors += R"(
  { Name = "Dana", Prefix = "c_", HairBackImg1 = "hair", HairBackImg2 = "edge", HairStrandImg1 = "c_str",
    HairStrandImg2 = "c_one" },
  { Name = "Ella", Prefix = "c_", HairBackImg1 = "empty", HairStrandImg1 = "c_str" },
  { Name = "Fay", Prefix = "c_", HairBackImg1 = "hair" },
  { Name = "Gina", Prefix = "c_", HairStrandImg1 = "c_str" },
  { Name = "Hana", Prefix = "c_", HairBackImg1 = "masked", HairBackImg2 = "line", HairStrandImg1 = "c_str",
    HairStrandImg2 = "c_tall" },
)";
        // There is c_str1 and c_str2 but no plain c_str, and a plain c_one with no numbered ones,
        // so both ways of finding strand pictures are covered. The 1200-pixel height of c_tall
        // makes strands far taller than the hair they stand on.
        data.sprites += R"(
  { Name = "c_hair", ImageFile = "mgc/c_hair.png", SpriteC = 1, Width = 40, Height = 40 },
  { Name = "c_edge", ImageFile = "mgc/c_edge.png", SpriteC = 1, Width = 30, Height = 20 },
  { Name = "c_line", ImageFile = "mgc/c_line.png", SpriteC = 1, Width = 16, Height = 60 },
  { Name = "c_empty", ImageFile = "mgc/c_empty.png", SpriteC = 1, Width = 20, Height = 20 },
  { Name = "c_masked", ImageFile = "mgc/c_masked.png", SpriteC = 1, Width = 20, Height = 20 },
  { Name = "c_masked_mask", ImageFile = "mgc/c_masked_mask.png", SpriteC = 1, Width = 20, Height = 20 },
  { Name = "c_str1", ImageFile = "mgc/c_str1.png", SpriteC = 1, Width = 12, Height = 24 },
  { Name = "c_str2", ImageFile = "mgc/c_str2.png", SpriteC = 1, Width = 12, Height = 24 },
  { Name = "c_one", ImageFile = "mgc/c_one.png", SpriteC = 1, Width = 12, Height = 24 },
  { Name = "c_tall", ImageFile = "mgc/c_tall.png", SpriteC = 1, Width = 12, Height = 1200 },
)";
    }

    void SetUp() override
    {
        // The base goes first: it creates the graphics, the tables and the data folder that the
        // steps below write into.
        ZELMinigameFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the steps below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        vfs::ArchiveWriter pack;
        // These pictures live in the mgc image folder, apart from the fixture's mgt, so their
        // shapes go into a second archive and the opaque masks of the first stay as they are.
        for (const HairPicture& picture : kHairPictures) {
            const std::vector<uint8_t> bits = HairCutMaskBits(picture.w, picture.h, picture.solid);
            ASSERT_TRUE(pack.AddEntry(picture.name, bits.data(), static_cast<uint32_t>(bits.size())));
        }
        ASSERT_TRUE(pack.WriteToFile(DataRoot() + "/precache/mask_mgc.bin"));
        // This rewrites the table that the base wrote, so the script actors and "Me" are listed
        // again. Customer needs a record here for each name, besides the row in the mini-game
        // actor table.
        WriteData(hst::HSTActorData::kFile, std::string("Actors = {") + hsttest::kScriptActorRows + R"(,
  { Name = "Me", Groups = "staff, self" },
  { Name = "Dana", Groups = "customer", BoneRig = "rig1" }, { Name = "Ella", Groups = "customer", BoneRig = "rig1" },
  { Name = "Fay", Groups = "customer", BoneRig = "rig1" }, { Name = "Gina", Groups = "customer", BoneRig = "rig1" },
  { Name = "Hana", Groups = "customer", BoneRig = "rig1" } })");
        hst::HSTActorData::Instance().Load();
        // Strand places are random. A fixed seed makes tests that do not seed for themselves
        // repeat the same layout on each run.
        num::SeedRand15(7);
    }

    // A customer of that record waiting in a group of her own.
    hst::HSTActor* Customer(const std::string& record, PatientGroup** groupOut = nullptr)
    {
        // A salon customer, with her hair style and colour.
        auto* actor = new ZELActor(level.get());
        // The actor has not been handed to the level yet, so a failed Init must delete it here.
        // The null result then trips the caller's own assertion or stops its cast.
        if (!actor->Init(record)) {
            delete actor;
            ADD_FAILURE() << record;
            return nullptr;
        }
        // From this point the level holds the actor, and nothing in this method may delete it.
        level->AddObject(actor);
        actor->SetTile(8, 6);
        // A group for this customer alone keeps her patience apart from the fixture's group, so a
        // test can set and read hearts without disturbing the other customer. The member is added
        // before the controller takes the group.
        auto* own = new PatientGroup(level.get());
        own->AddMember(actor);
        controller->AddCustomerGroup(own);
        if (groupOut) *groupOut = own;
        return actor;
    }
    // A full press and release at one point. The position is in screen fractions, the same units
    // StrandCentre and the widgets use.
    void Click(const math::Vec2& at)
    {
        Press(at);
        Release(at);
    }
    // The demo's mini-game records, pictures, shapes and make-up panel, with the script world's
    // actors, a stylist and the named demo customers.
    void UseDemoMinigames(const std::vector<std::string>& customers)
    {
        // The files are copied under the same relative paths into the fixture's data folder, so
        // the loads below find them there.
        for (const char* file : {"minigames/sprites.lua", "precache/mask_minigames.bin", "infos/minigames.lua",
                                 "infos/minigameactors.lua", "ui/mg_makeup.ui"}) {
            std::vector<uint8_t> bytes;
            // A failed ASSERT leaves only this helper, so callers wrap the call in
            // ASSERT_NO_FATAL_FAILURE to stop the test as well.
            ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + file, bytes)) << file;
            WriteData(file, std::string(bytes.begin(), bytes.end()));
        }
        ZELMinigameData::Get().Load();
        ui::SpriteSet::Instance().AddSet("minigames/sprites.lua", false);
        // The list is left open here. Each customer is appended with a leading comma and the
        // closing brace is added on writing, so an empty customer list still gives a valid table.
        std::string actors = std::string("Actors = {") + hsttest::kScriptActorRows +
                             ",\n  { Name = \"Me\", Groups = \"staff, self\" }";
        for (const std::string& name : customers) {
            actors += ",\n  { Name = \"" + name + "\", Groups = \"customer\", BoneRig = \"rig1\" }";
        }
        WriteData(hst::HSTActorData::kFile, actors + " }");
        hst::HSTActorData::Instance().Load();
        ZELMinigameActorData::Get().Load();
    }
    static size_t CutCount(const ZELMinigameHairCut& game)
    {
        // Cut strands stay in the list with their flag set, so the count has to look at the flags
        // and not at the list's size.
        size_t n = 0;
        for (const auto& strand : game.GetStrands()) n += strand.cut ? 1 : 0;
        return n;
    }
};

// What a record in AddFixtureData is expected to produce. The numbers repeat StrayCount,
// RewardScore and Timeout there, and the two must be changed together.
struct CutRow {
    const char* name;
    int32_t strands;
    int32_t reward;
    int32_t timeout;
};
const CutRow kCutRows[] = {{"c_cut_easy", 3, 90, 30}, {"c_cut_hard", 25, 150, 20}};

TEST_F(ZELMinigameHairCutTest, SnippingEveryStrandQuicklyAwardsTheWholeRewardAndAPatienceHeart)
{
    for (const CutRow& row : kCutRows) {
        SCOPED_TRACE(row.name);
        PatientGroup* own = nullptr;
        hst::HSTActor* dana = Customer("Dana", &own);
        // Patience is put at 40 of 100 seconds, two hearts of five, before the starting value is
        // read. That leaves room for the extra heart; at full patience a gain could not show.
        own->TwoHeartsLeft();
        const int32_t heartsBefore = own->GetPatienceHearts();
        // Coins from an earlier row are still in the queue. Remembering its length makes Coins()
        // return just what this row's game adds.
        coinsSeen = controller->GetCoinQueue().size();
        // The cast gives null both when the game did not start and when it is of another type, so
        // the one assertion below covers both.
        auto* game = dynamic_cast<ZELMinigameHairCut*>(Play(row.name, dana));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        ASSERT_EQ(game->GetStrands().size(), static_cast<size_t>(row.strands));
        // The two kinds are c_str1 and c_str2, found from the name c_str.
        EXPECT_EQ(game->GetKinds(), 2);
        // The popup is opened by the popup manager during a tick, so presses sent before these
        // frames would have no panel to land on.
        Tick(5);
        // Strands are clicked in list order on purpose. Where strands overlap, a press cuts the
        // earliest uncut one; with all those before i already cut, the click at strand i's centre
        // takes strand i and the count rises by exactly one.
        for (size_t i = 0; i < game->GetStrands().size(); ++i) {
            EXPECT_FALSE(game->IsFinished()) << i;
            Click(game->StrandCentre(game->GetStrands()[i]));
            EXPECT_EQ(CutCount(*game), i + 1);
        }
        EXPECT_TRUE(game->IsFinished());
        // The last snip finishes the game, but the award is given during the following ticks.
        Tick(2);
        EXPECT_TRUE(game->IsAwarded());
        EXPECT_EQ(game->GetHearts(), 3);
        EXPECT_EQ(Coins(), std::vector<int32_t>{row.reward});
        EXPECT_EQ(own->GetPatienceHearts(), heartsBefore + 1);
        // The cut strands fall and fade while the result shows.
        for (const auto& strand : game->GetStrands()) EXPECT_LT(strand.fade, 1.0f);
        // 120 frames are four seconds, enough for the result to be shown and for AutoClose to shut
        // the popup. PauseLevel must be lifted by then.
        Tick(120);
        EXPECT_FALSE(game->IsActive());
        EXPECT_FALSE(Level().IsPaused());
    }
}

TEST_F(ZELMinigameHairCutTest, AClickOnBareHairCutsNothingAndTheTimeOutAwardsNothing)
{
    for (const CutRow& row : kCutRows) {
        SCOPED_TRACE(row.name);
        hst::HSTActor* dana = Customer("Dana");
        coinsSeen = controller->GetCoinQueue().size();
        auto* game = dynamic_cast<ZELMinigameHairCut*>(Play(row.name, dana));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        Tick(5);
        // The wrong move: the top corner of the hair widget, away from every strand.
        const ui::UIWidget* hair = game->GetHairWidget();
        ASSERT_NE(hair, nullptr);
        // Positions are fractions of the screen, so this lies a hair's breadth inside the widget:
        // the press reaches the game, yet misses the strands, which stand on the solid hair.
        Click(hair->GetScreenPosition() + math::Vec2(0.001f, 0.001f));
        EXPECT_EQ(CutCount(*game), 0u);
        EXPECT_FALSE(game->IsFinished());

        // One second more than the record's limit, so summed frame times cannot fall just short of
        // it: 31 seconds, or 930 frames, for the easy cut and 21 seconds, or 630, for the hard
        // one.
        ASSERT_NO_FATAL_FAILURE(TimeOutAndExpectNoAward(*game, row.timeout + 1));
    }
}

TEST_F(ZELMinigameHairCutTest, SkipClosesTheCutWithoutAward)
{
    for (const CutRow& row : kCutRows) {
        SCOPED_TRACE(row.name);
        hst::HSTActor* dana = Customer("Dana");
        coinsSeen = controller->GetCoinQueue().size();
        auto* game = dynamic_cast<ZELMinigameHairCut*>(Play(row.name, dana));
        ASSERT_NE(game, nullptr);
        Tick(5);
        // One strand is cut before skipping, so the check also shows that progress already made
        // pays nothing. Both records have at least three strands, so this click cannot finish the
        // game.
        Click(game->StrandCentre(game->GetStrands()[0]));
        ASSERT_NO_FATAL_FAILURE(SkipAndExpectNoAward(*game));
    }
}

TEST_F(ZELMinigameHairCutTest, TheShapeIsTheSolidBandAndItsEdgesOnThreeRows)
{
    // A shape reads as top row, bottom row, then the three sample rows with their left and right
    // edges. The expected samples sit at one sixth, a half and five sixths of the band, rounded:
    // for rows 4 to 35 that is 9.17, 19.5 and 29.83, giving 9, 20 and 30.
    const struct {
        const char* name;
        int32_t w, h;
        Solid solid;
        bool found;
        Shape shape;
    } rows[] = {
        // The loose tuft below a gap is not part of the band.
        {"trapezoid", 40, 40, TrapezoidHair, true, {4, 35, {9, 20, 30}, {14, 8, 3}, {25, 31, 36}}},
        // Edges and bottom at the picture's own edges.
        {"edge", 30, 20, EdgeHair, true, {5, 19, {7, 12, 17}, {10, 10, 10}, {29, 29, 29}}},
        {"line", 16, 60, LineHair, true, {0, 59, {10, 30, 49}, {5, 5, 5}, {5, 5, 5}}},
        {"corner pixel", 8, 8, [](int32_t x, int32_t y) { return x == 0 && y == 0; }, true,
         {0, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"empty", 20, 20, NoHair, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t tw = gfx::PaddedTextureSide(static_cast<uint32_t>(row.w));
        const uint32_t th = gfx::PaddedTextureSide(static_cast<uint32_t>(row.h));
        // The mask has the texture's size, while the analysis is given the picture's. The two must
        // not be mixed up, or the padding would count as part of the hair's margins.
        AlphaMask mask(nullptr, static_cast<int32_t>(tw), static_cast<int32_t>(th));
        const std::vector<uint8_t> bits =
            HairCutMaskBits(static_cast<uint32_t>(row.w), static_cast<uint32_t>(row.h), row.solid);
        mask.SetMask(bits.data(), static_cast<int32_t>(bits.size()));
        Shape shape;
        ASSERT_EQ(ZELMinigameHairCut::AnalyseHairShape(mask, row.w, row.h, shape), row.found);
        // When no hair is found there is no shape to compare.
        if (!row.found) continue;
        EXPECT_EQ(shape.top, row.shape.top);
        EXPECT_EQ(shape.bottom, row.shape.bottom);
        EXPECT_EQ(shape.rows, row.shape.rows);
        EXPECT_EQ(shape.left, row.shape.left);
        EXPECT_EQ(shape.right, row.shape.right);
    }
}

TEST_F(ZELMinigameHairCutTest, StrandsLieOnTheHairInAnotherBandThanTheOneBefore)
{
    for (int32_t seed : {1, 2, 3, 99}) {
        SCOPED_TRACE(seed);
        // The strands are already placed when Play returns, so the seed must be set before it.
        num::SeedRand15(static_cast<uint32_t>(seed));
        auto* game = dynamic_cast<ZELMinigameHairCut*>(Play("c_cut_hard", Customer("Dana")));
        ASSERT_NE(game, nullptr);
        // Bands on the trapezoid (rows 9, 20, 30; c = 12): downwards from 9, 20 +- 1.8, upwards
        // from 30, apart from each other.
        int32_t previous = -1;
        for (const auto& strand : game->GetStrands()) {
            // Strand positions are fractions of the picture. Times 40 they become pixel rows,
            // comparable with the trapezoid's numbers.
            const float y = strand.y * 40.0f;
            // The middle band spans 18.2 to 21.8, so cuts at 17.5 and 22.5 sort the three bands
            // without touching one. The starting value of -1 lets the first strand be in whichever
            // band it likes.
            const int32_t band = y < 17.5f ? 0 : (y < 22.5f ? 1 : 2);
            EXPECT_NE(band, previous) << y;
            previous = band;
            EXPECT_GE(y, 9.0f);
            EXPECT_LE(y, 30.0f);
            // Inside the hair's width on its row, give or take the straight edges drawn between
            // the sample rows.
            const float left = 16.0f - (y - 4.0f) / 2.0f, right = 23.0f + (y - 4.0f) / 2.0f;
            // On row 20 the hair runs from column 8 to 31, so a strand may stand anywhere from 6.5
            // to 32.5.
            EXPECT_GE(strand.x * 40.0f, left - 1.5f);
            EXPECT_LE(strand.x * 40.0f, right + 1.5f);
            // The kind is an index into the strand pictures, and this customer's first style has
            // two of them.
            EXPECT_GE(strand.kind, 0);
            EXPECT_LT(strand.kind, 2);
            EXPECT_FALSE(strand.cut);
            EXPECT_EQ(strand.fade, 1.0f);
        }
    }
}

TEST_F(ZELMinigameHairCutTest, OneStrandSitsInTheMiddleOfTheHairsWidth)
{
    // Hair style and colour belong to ZELActor, so the plain actor pointer has to be cast first.
    auto* dana = dynamic_cast<ZELActor*>(Customer("Dana"));
    ASSERT_NE(dana, nullptr);
    // The second style: the hair reaching the picture's right edge, columns 10 to 29 of 30.
    dana->ToggleHairStyle();
    for (int32_t seed : {1, 5, 12}) {
        SCOPED_TRACE(seed);
        num::SeedRand15(static_cast<uint32_t>(seed));
        auto* game = dynamic_cast<ZELMinigameHairCut*>(Play("c_cut_one", dana));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        EXPECT_EQ(game->GetHairImage(), "c_edge");
        // The plain strand name when no numbered strands exist.
        EXPECT_EQ(game->GetKinds(), 1);
        EXPECT_EQ(game->GetStrandSprite(0).name, "c_one");
        ASSERT_EQ(game->GetStrands().size(), 1u);
        // Half way between columns 10 and 29 is 19.5, divided by the picture's width of 30. The
        // edges are the same on all three sample rows, so the result does not depend on the seed
        // or the row.
        EXPECT_FLOAT_EQ(game->GetStrands()[0].x, 19.5f / 30.0f);
        // The height is still random, but stays between the first and last sample rows of this
        // picture, 7 and 17 of 20.
        EXPECT_GE(game->GetStrands()[0].y * 20.0f, 7.0f);
        EXPECT_LE(game->GetStrands()[0].y * 20.0f, 17.0f);
    }
}

TEST_F(ZELMinigameHairCutTest, StrayCountIsClampedAndTheLastEntryWins)
{
    const struct {
        const char* name;
        // Zero is raised to 1, 99 is lowered to 25, and of the entries 4 and 2 the second counts.
        size_t strands;
    } rows[] = {{"c_cut_p0", 1}, {"c_cut_p99", 25}, {"c_cut_p42", 2}};
    hst::HSTActor* dana = Customer("Dana");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* game = dynamic_cast<ZELMinigameHairCut*>(Play(row.name, dana));
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->GetStrands().size(), row.strands);
    }
}

TEST_F(ZELMinigameHairCutTest, OverlappingStrandsAreCutOneAPressInTheirOrder)
{
    // The second style of this customer is one column with strands taller than the hair: every
    // strand stands on the column, over the others.
    auto* hana = dynamic_cast<ZELActor*>(Customer("Hana"));
    ASSERT_NE(hana, nullptr);
    hana->ToggleHairStyle();
    auto* game = dynamic_cast<ZELMinigameHairCut*>(Play("c_cut_hard", hana));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    Tick(5);
    // A reference to the game's own list, so the cut flags checked below change with the clicks.
    const auto& strands = game->GetStrands();
    // A point in the first strand's box and the second's.
    const math::Vec2 a = game->StrandCentre(strands[0]), b = game->StrandCentre(strands[1]);
    const math::Vec2 size = game->StrandSize(strands[0]);
    // When the centres are less than one strand height apart, the midpoint is less than half a
    // height from either, and so lies in both boxes.
    ASSERT_LT(std::fabs(a.y - b.y), size.y) << "the first two strands must overlap";
    const math::Vec2 both(a.x, (a.y + b.y) * 0.5f);
    Click(both);
    ASSERT_EQ(CutCount(*game), 1u);
    EXPECT_TRUE(strands[0].cut);
    // The same point again: the first strand is cut and no longer takes the press, so it falls to
    // the next one in the list.
    Click(both);
    EXPECT_EQ(CutCount(*game), 2u);
    EXPECT_TRUE(strands[1].cut);
    EXPECT_FALSE(game->IsFinished());
}

TEST_F(ZELMinigameHairCutTest, TheHairTakesThePicturesProportionsAndTheCustomersColour)
{
    // The hue shader is made available, so the null shader checked below shows that the game left
    // it out and not that it was missing.
    Recording().AddShaderPackage("ZELChangeHue");
    auto* dana = dynamic_cast<ZELActor*>(Customer("Dana"));
    ASSERT_NE(dana, nullptr);
    dana->SetHairColor(0xFF8040C0u);
    // The square picture of the first style, then the 3 : 2 one of the second.
    const struct {
        const char* picture;
        float ratio;
    } rows[] = {{"c_hair", 1.0f}, {"c_edge", 1.5f}};
    // Sizes and centres of both rows are kept for the comparison after the loop, which needs two
    // entries in each.
    std::vector<math::Vec2> sizes, centres;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.picture);
        auto* game = dynamic_cast<ZELMinigameHairCut*>(Play("c_cut_easy", dana));
        ASSERT_NE(game, nullptr);
        ui::UIWidget* hair = game->GetHairWidget();
        ASSERT_NE(hair, nullptr);
        EXPECT_EQ(hair->GetSprite(ui::UIWidget::kStateOff).name, row.picture);
        // The picture is set for the click state too, so the hair does not change its look while
        // it is pressed.
        EXPECT_EQ(hair->GetSprite(ui::UIWidget::kStateClick).name, row.picture);
        // The colour laid over the near-white picture tints it; the hue shader, which would map
        // its light shades onto near white for every client, is not used on it.
        EXPECT_EQ(hair->GetColor(), 0xFF8040C0u);
        EXPECT_EQ(hair->GetShader(), nullptr);
        const math::Vec2 size = hair->GetSize();
        EXPECT_NEAR(size.x / size.y, row.ratio, 1e-4f);
        sizes.push_back(size);
        centres.push_back(hair->GetScreenPosition() + size * 0.5f);
        // Strands are scaled by the widget's size in pixels.
        const float pixels = std::sqrt(size.x * static_cast<float>(gfx::GetScreenWidth()) * size.y *
                                       static_cast<float>(gfx::GetScreenHeight()));
        // Each strand's scale is a base of 0.00125 per pixel of the widget's mean side, times a
        // random 0.9 to 1.1. For a mean side of 400 pixels the base is 0.5 and the strands range
        // from 0.45 to 0.55.
        for (const auto& strand : game->GetStrands()) {
            const float scale = strand.scale / (pixels * 0.00125f);
            EXPECT_GE(scale, 0.9f - 1e-4f);
            EXPECT_LE(scale, 1.1f + 1e-4f);
        }
        game->Finish();
        EXPECT_EQ(hair->GetShader(), nullptr);
        // Switches to the second style for the next row; the game picks the hair picture when it
        // starts.
        dana->ToggleHairStyle();
        if (HasFailure()) return;
    }
    // Either picture fills the designed area, about the designed centre.
    EXPECT_NEAR(sizes[0].x * sizes[0].y, sizes[1].x * sizes[1].y, 1e-5f);
    EXPECT_NEAR(centres[0].x, centres[1].x, 1e-5f);
    EXPECT_NEAR(centres[0].y, centres[1].y, 1e-5f);
}

TEST_F(ZELMinigameHairCutTest, StrandsAreDrawnInTheHairColourFadingOnceCut)
{
    Recording().AddShaderPackage("ZELChangeHue");
    auto* dana = dynamic_cast<ZELActor*>(Customer("Dana"));
    ASSERT_NE(dana, nullptr);
    dana->SetHairColor(0xFF8040C0u);
    auto* game = dynamic_cast<ZELMinigameHairCut*>(Play("c_cut_easy", dana));
    ASSERT_NE(game, nullptr);
    Tick(5);
    // Copied before the cut, because the strand's own value moves once it starts to fall.
    const float y = game->GetStrands()[1].y;
    Click(game->StrandCentre(game->GetStrands()[1]));
    Tick(1);
    // A cut strand loses three units of opacity a second, so one frame of a thirtieth leaves 0.9
    // and the strand is gone after a third of a second. It drops by 1.5 a second, 0.05 in the same
    // frame.
    EXPECT_NEAR(game->GetStrands()[1].fade, 1.0f - 3.0f * kFrame, 1e-5f);
    EXPECT_NEAR(game->GetStrands()[1].y, y + 1.5f * kFrame, 1e-5f);

    // Tinted by the colour laid over them, as the hair is: the hue shader would draw the
    // near-white strand pictures near white for every client.
    Recording().ClearCalls();
    game->Render(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
    EXPECT_TRUE(Recording().FindAll("Shader::Begin").empty());
    game->Finish();

    // One strand, in the hair colour; once cut, its fade is the colour's alpha.
    game = dynamic_cast<ZELMinigameHairCut*>(Play("c_cut_one", dana));
    ASSERT_NE(game, nullptr);
    Tick(5);
    ASSERT_EQ(game->GetStrands().size(), 1u);
    // Render writes the colour into the sprite, which strands of one kind share. With a single
    // strand in the game, the value left there is surely that strand's.
    const ui::UISprite& sprite = game->GetStrandSprite(game->GetStrands()[0].kind);
    game->Render(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
    EXPECT_EQ(sprite.colour, 0xFF8040C0u);
    Click(game->StrandCentre(game->GetStrands()[0]));
    Tick(1);
    game->Render(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
    // The fade as an alpha byte. The check that it is below 255 makes sure the strand really began
    // to fade, as otherwise the colour comparison would prove nothing new.
    const auto alpha = static_cast<uint32_t>(std::lround(game->GetStrands()[0].fade * 255.0f));
    EXPECT_LT(alpha, 255u);
    // The alpha takes the top byte, and the red, green and blue below it stay those of the hair.
    EXPECT_EQ(sprite.colour, (alpha << 24) | 0x8040C0u);
}

TEST_F(ZELMinigameHairCutTest, HairThatCannotBeReadStopsTheStart)
{
    const struct {
        const char* game;
        const char* actor;
        const char* logged;
    } rows[] = {
        {"c_cut_easy", "Ella", "hair shape \"c_empty\" is empty"},
        {"c_cut_easy", "Fay", "Failed to load \"HairStrandImg\" sprite for actor Fay"},
        {"c_cut_easy", "Gina", "Failed to load \"HairBackImg\" sprite for actor Gina"},
        {"c_cut_easy", "Cust", "Failed to load \"HairStrandImg\" sprite for actor Cust"},
        {"c_cut_bare", "Dana", "Minigame type \"hair_cut\" requires \"customer_hair\" widget"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.actor);
        hst::HSTActor* actor = Customer(row.actor);
        // Cleared after the customer is made, so the messages found below come from starting the
        // game.
        testsupport::LogCapture::Clear();
        // The two steps of Play are taken apart here: the level accepts the record, and it is the
        // game's own Start that refuses.
        ASSERT_TRUE(Level().StartMinigame(row.game, actor));
        EXPECT_FALSE(Level().GetMinigame()->Start());
        EXPECT_TRUE(testsupport::LogCapture::Contains("[MSG_BADDATA]")) << testsupport::LogCapture::Text();
        EXPECT_TRUE(testsupport::LogCapture::Contains(row.logged)) << testsupport::LogCapture::Text();
    }
    // Without a customer there is no hair to cut.
    ASSERT_TRUE(Level().StartMinigame("c_cut_easy", nullptr));
    // No actor means no hair picture to look up, so Start must return false and not reach for a
    // customer.
    EXPECT_FALSE(Level().GetMinigame()->Start());
}

TEST_F(ZELMinigameHairCutTest, AHairPictureWithAMaskCompanionIsShapedByTheCompanion)
{
    auto* game = dynamic_cast<ZELMinigameHairCut*>(Play("c_cut_hard", Customer("Hana")));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    EXPECT_EQ(game->GetHairImage(), "c_masked");
    // The bounds are the columns and rows of MaskedHair. The sprite itself is 20 x 20 with no mask
    // under its own name, so strands within them must have come from the companion's shape.
    for (const auto& strand : game->GetStrands()) {
        EXPECT_GE(strand.x * 20.0f, 3.0f);
        EXPECT_LE(strand.x * 20.0f, 16.0f);
        EXPECT_GE(strand.y * 20.0f, 2.0f);
        EXPECT_LE(strand.y * 20.0f, 17.0f);
    }
}

// The demo's hair-cut and make-up records on the demo's pictures, shapes and panels.
TEST_F(ZELMinigameHairCutTest, TheDemoCutAndMakeUpStartOnTheirOwnPicturesAndShapes)
{
    // The demo customers of both prefixes, each in both styles.
    ASSERT_NO_FATAL_FAILURE(UseDemoMinigames({"customer_anna", "customer_cleo"}));
    for (const char* who : {"customer_anna", "customer_cleo"}) {
        auto* actor = dynamic_cast<ZELActor*>(Customer(who));
        ASSERT_NE(actor, nullptr);
        // The style is toggled after each set of three games, so both styles are played and the
        // customer ends in the one she began with.
        for (int32_t style = 0; style < 2; ++style) {
            for (const char* name : {"haircut_easy", "haircut_med", "haircut_hard"}) {
                SCOPED_TRACE(std::string(who) + " " + name + " style " + std::to_string(style));
                auto* game = dynamic_cast<ZELMinigameHairCut*>(Play(name, actor));
                ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
                EXPECT_EQ(game->GetKinds(), 3);
                EXPECT_GE(game->GetStrands().size(), 5u);
                EXPECT_TRUE(game->CanSkip());
                EXPECT_TRUE(game->AutoCloses());
                // The strands stand on the drawn hair, not on its empty margins.
                for (const auto& strand : game->GetStrands()) {
                    EXPECT_GT(strand.x, 0.1f);
                    EXPECT_LT(strand.x, 0.9f);
                    EXPECT_GT(strand.y, 0.03f);
                    EXPECT_LT(strand.y, 0.97f);
                }
                Tick(5);
                // No frame passes between the clicks, so the strands already cut do not move and
                // the clock does not run while the rest are snipped.
                for (const auto& strand : game->GetStrands()) Click(game->StrandCentre(strand));
                EXPECT_TRUE(game->IsFinished());
                // Ends this game at once, without waiting for the popup to close, before the next
                // one is started on the same customer.
                game->Finish();
            }
            actor->ToggleHairStyle();
        }
    }
    for (const char* name : {"makeup_easy", "makeup_med", "makeup_hard"}) {
        SCOPED_TRACE(name);
        ZELMinigame* game = Play(name, cust);
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        EXPECT_TRUE(game->CanSkip());
        game->Finish();
    }
}

// The demo's hair cut and make-up pay by the time the player takes: every strand snipped or
// every item found at once earns every heart; the same after half the clock, two; after four
// fifths of it, one.
TEST_F(ZELMinigameHairCutTest, TheDemoCutAndMakeUpPayTheHeartsTheirTimeEarns)
{
    ASSERT_NO_FATAL_FAILURE(UseDemoMinigames({"customer_anna"}));
    auto* anna = dynamic_cast<ZELActor*>(Customer("customer_anna"));
    ASSERT_NE(anna, nullptr);
    // The wait is a fraction of the game's own clock, so the same paces fit records with different
    // time limits.
    const struct {
        float waited;
        int32_t hearts;
    } paces[] = {{0.0f, 3}, {0.5f, 2}, {0.8f, 1}};
    // Each game done the way a player who knows it does it, without a wrong press.
    const auto cut = [this](ZELMinigame& game) {
        // The cast is unchecked, so this player may be paired only with hair-cut records in the
        // table below, and the next one only with make-up records.
        auto& hair = static_cast<ZELMinigameHairCut&>(game);
        for (const auto& strand : hair.GetStrands()) Click(hair.StrandCentre(strand));
    };
    const auto findAll = [this](ZELMinigame& game) {
        auto& makeup = static_cast<ZELMinigameMakeup&>(game);
        // Finding an item takes it off the front of the order. The limit of ten keeps a press that
        // finds nothing from looping forever; the finish check after the loop then reports it.
        for (int guard = 0; guard < 10 && !makeup.GetOrder().empty(); ++guard) {
            // The order holds indices into the item list, and its front is the item to be found
            // next.
            const ui::UIWidget* item = makeup.GetItems()[makeup.GetOrder().front()].widget;
            Click(item->GetScreenPosition() + item->GetSize() * 0.5f);
            Tick(1);
        }
    };
    const struct {
        const char* name;
        hst::HSTActor* on;
        std::function<void(ZELMinigame&)> play;
    } games[] = {{"haircut_easy", anna, cut}, {"haircut_hard", anna, cut}, {"makeup_easy", cust, findAll},
                 {"makeup_hard", cust, findAll}};
    for (const auto& row : games) {
        for (const auto& pace : paces) {
            SCOPED_TRACE(std::string(row.name) + " after " + std::to_string(pace.waited));
            ZELMinigame* game = Play(row.name, row.on);
            ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
            Tick(5);
            // For a 30-second clock a wait of 0.5 is 15 seconds, or 450 frames. The five opening
            // frames come on top.
            Tick(static_cast<int>(pace.waited * game->GetTimer().duration / kFrame));
            // Even the longest wait must leave the clock running, or the play below would meet a
            // game already lost.
            EXPECT_FALSE(game->IsFinished());
            row.play(*game);
            Tick(2);
            EXPECT_TRUE(game->IsFinished());
            EXPECT_EQ(game->GetHearts(), pace.hearts);
            // The popup has to be closed before the next pace starts a game of its own.
            Tick(120);
            EXPECT_FALSE(game->IsActive());
        }
    }
}

} // namespace
