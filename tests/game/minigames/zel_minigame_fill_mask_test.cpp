// The fill-mask family on the fixture level: the inverted fill that wipes a picture away, the
// hair wash's foam that follows the rubbed cells only, and the demo's toe nails, won by painting
// the nails the foot picture shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "game/minigames/zel_minigame_fill_mask.h"
#include "game/minigames/zel_minigame_hair_wash.h"
#include "graphics/alpha_mask.h"
#include "ui/sprite_set.h"
#include "zel_minigame_fixture.h"

namespace {

using namespace zeltest;

class ZELFillMaskTest : public ZELMinigameFixture {
public:
    void AddFixtureData(MinigameFixtureData& data) override
    {
        data.games += R"(
  { Name = "t_wipe_easy", Type = "fill_mask", UIPanel = "mg_fill_mask", Timeout = 30, RewardScore = 90,
    Parameters = "FillImage[t_fill], FillLimit[90], BrushSize[1], InverseFill, CanSkip, AutoClose, PauseLevel" },
)";
    }
    void SetUp() override
    {
        ZELMinigameFixture::SetUp();
        if (HasFatalFailure()) return;
        // The demo's foam, so that a foamed region holds a system.
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + ZELMinigameHairWash::kFoamFile, bytes));
        WriteData(ZELMinigameHairWash::kFoamFile, std::string(bytes.begin(), bytes.end()));
    }
};

// Wiping counts the cleared cells: nothing is done before the first stroke, and the game ends
// only when the cleared part reaches the limit.
TEST_F(ZELFillMaskTest, AnInverseFillCountsTheWipedCellsAndStartsAtNothing)
{
    coinsSeen = controller->GetCoinQueue().size();
    auto* game = dynamic_cast<ZELMinigameFillMask*>(Play("t_wipe_easy", cust));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    ASSERT_TRUE(game->IsInverse());
    ASSERT_EQ(game->GetGrid().size(), 16u);
    EXPECT_EQ(Painted(*game), 16u);
    EXPECT_FLOAT_EQ(game->GetFilledFraction(), 0.0f);
    Tick(5);

    Rub(*game, 1);
    Tick(1);
    EXPECT_FLOAT_EQ(game->GetFilled(), 1.0f / 16.0f);
    EXPECT_FALSE(game->IsFinished());
    // Fourteen of sixteen lie below 0.9; the fifteenth reaches it.
    Rub(*game, 14);
    Tick(1);
    EXPECT_FLOAT_EQ(game->GetFilled(), 14.0f / 16.0f);
    EXPECT_FALSE(game->IsFinished());
    Rub(*game, 15);
    Tick(2);
    EXPECT_TRUE(game->IsFinished());
    EXPECT_EQ(game->GetHearts(), 3);
    EXPECT_EQ(Coins(), std::vector<int32_t>{90});
}

// A region at the hair's edge foams over its cells of hair alone: every bubble is born on one,
// where it rose anywhere in the region, far past the hair's outline.
TEST_F(ZELFillMaskTest, FoamAtTheHairsEdgeStaysOnTheHair)
{
    ASSERT_NO_FATAL_FAILURE(UseDemoData());
    auto* game = dynamic_cast<ZELMinigameHairWash*>(Play("hair_wash_easy", cust));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    Tick(5);
    const uint32_t cols = game->GetCols(), rows = game->GetRows();
    const uint32_t side = ZELMinigameHairWash::kRegionCells;
    // The first region with hair in one corner only: at most a quarter of it.
    uint32_t ri = 0, rj = 0, c0 = cols, c1 = 0, r0 = rows, r1 = 0;
    bool found = false;
    for (uint32_t i = 0; i < game->GetRegionRows() && !found; ++i) {
        for (uint32_t j = 0; j < game->GetRegionCols() && !found; ++j) {
            uint32_t a0 = cols, a1 = 0, b0 = rows, b1 = 0, n = 0;
            for (uint32_t r = i * side; r < std::min(rows, (i + 1) * side); ++r) {
                for (uint32_t c = j * side; c < std::min(cols, (j + 1) * side); ++c) {
                    if (!(game->GetGrid()[static_cast<size_t>(r) * cols + c] & 1)) continue;
                    ++n;
                    a0 = std::min(a0, c), a1 = std::max(a1, c), b0 = std::min(b0, r), b1 = std::max(b1, r);
                }
            }
            if (n == 0 || (a1 - a0 + 1) * 2 > side || (b1 - b0 + 1) * 2 > side) continue;
            found = true;
            ri = i, rj = j, c0 = a0, c1 = a1, r0 = b0, r1 = b1;
        }
    }
    ASSERT_TRUE(found);
    const ui::UIWidget* area = game->GetFillArea();
    const math::Vec2 cell(area->GetSize().x / static_cast<float>(cols), area->GetSize().y / static_cast<float>(rows));
    const math::Vec2 lo = area->GetScreenPosition() + math::Vec2(c0 * cell.x, r0 * cell.y);
    const math::Vec2 hi = area->GetScreenPosition() + math::Vec2((c1 + 1) * cell.x, (r1 + 1) * cell.y);
    const float eps = 1e-5f;
    for (int draw = 0; draw < 50; ++draw) {
        math::Vec2 from, size;
        float share = 0.0f;
        ASSERT_TRUE(game->PickFoamCell(ri, rj, from, size, share));
        EXPECT_TRUE(from.x >= lo.x - eps && from.y >= lo.y - eps && from.x + size.x <= hi.x + eps &&
                    from.y + size.y <= hi.y + eps)
            << from.x << ", " << from.y;
        // Fewer bubbles where the hair covers a corner of the region only.
        EXPECT_LE(share, 0.25f);
        EXPECT_GT(share, 0.0f);
    }
    // A region without hair foams nowhere.
    bool bare = false;
    for (uint32_t i = 0; i < game->GetRegionRows() && !bare; ++i) {
        for (uint32_t j = 0; j < game->GetRegionCols() && !bare; ++j) {
            math::Vec2 from, size;
            float share = 0.0f;
            bool any = false;
            for (uint32_t r = i * side; r < std::min(rows, (i + 1) * side); ++r) {
                for (uint32_t c = j * side; c < std::min(cols, (j + 1) * side); ++c) {
                    any = any || (game->GetGrid()[static_cast<size_t>(r) * cols + c] & 1);
                }
            }
            if (any) continue;
            bare = true;
            EXPECT_FALSE(game->PickFoamCell(i, j, from, size, share));
        }
    }
    EXPECT_TRUE(bare);
}

// The foam rises over rubbed hair only: none before the first stroke, then on the rubbed region.
TEST_F(ZELFillMaskTest, TheHairWashStartsWithoutFoamAndFoamsTheRubbedRegion)
{
    auto* game = dynamic_cast<ZELMinigameHairWash*>(Play("t_wash_easy", cust));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    ASSERT_EQ(game->GetRegionCols(), 1u);
    ASSERT_EQ(game->GetRegionRows(), 1u);
    Tick(5);
    EXPECT_EQ(game->CountFoam(), 0u);
    EXPECT_EQ(game->GetFoam(0, 0), nullptr);
    Rub(*game, 1);
    Tick(1);
    EXPECT_EQ(game->CountFoam(), 1u);
    EXPECT_NE(game->GetFoam(0, 0), nullptr);
}

// The foot picture shows bare nails where the polish goes: every cell of the polish's area lies
// on a drawn nail or beside one, and painting only the drawn nails' cells wins.
TEST_F(ZELFillMaskTest, PaintingTheDrawnToeNailsAloneWinsTheToeNails)
{
    UseDemoData();
    coinsSeen = controller->GetCoinQueue().size();
    auto* game = dynamic_cast<ZELMinigameFillMask*>(Play("toe_nails", cust));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    Tick(5);
    const ui::UIWidget* bare = game->GetPanel()->FindChild("bare_nails");
    ASSERT_NE(bare, nullptr);
    const ui::UIWidget* area = game->GetFillArea();
    EXPECT_FLOAT_EQ(bare->GetScreenPosition().x, area->GetScreenPosition().x);
    EXPECT_FLOAT_EQ(bare->GetScreenPosition().y, area->GetScreenPosition().y);
    EXPECT_FLOAT_EQ(bare->GetSize().x, area->GetSize().x);
    EXPECT_FLOAT_EQ(bare->GetSize().y, area->GetSize().y);
    int32_t w = 0, h = 0;
    AlphaMask* drawn = ZELMinigameFillMask::LoadPictureMask(bare->GetSprite(0).name, w, h);
    ASSERT_NE(drawn, nullptr);
    const uint32_t cols = game->GetCols(), rows = game->GetRows();
    std::vector<uint8_t> nail(static_cast<size_t>(cols) * rows, 0);
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < cols; ++c) {
            const auto px = static_cast<int32_t>((static_cast<float>(c) + 0.5f) * static_cast<float>(w) / cols);
            const auto py = static_cast<int32_t>((static_cast<float>(r) + 0.5f) * static_cast<float>(h) / rows);
            nail[static_cast<size_t>(r) * cols + c] = drawn->TestPixel(px, py) ? 1 : 0;
        }
    }
    AlphaMaskCache::ReleaseMask(&drawn);
    const auto nailNear = [&](uint32_t c, uint32_t r) {
        for (uint32_t y = r > 0 ? r - 1 : 0; y <= std::min(rows - 1, r + 1); ++y) {
            for (uint32_t x = c > 0 ? c - 1 : 0; x <= std::min(cols - 1, c + 1); ++x) {
                if (nail[static_cast<size_t>(y) * cols + x]) return true;
            }
        }
        return false;
    };
    uint32_t areaCells = 0, nailCells = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < cols; ++c) {
            const bool inArea = game->GetGrid()[static_cast<size_t>(r) * cols + c] != ZELMinigameFillMask::kOutside;
            areaCells += inArea ? 1 : 0;
            nailCells += nail[static_cast<size_t>(r) * cols + c];
            if (inArea) {
                EXPECT_TRUE(nailNear(c, r)) << "polish off the drawn nails at " << c << "," << r;
            }
        }
    }
    ASSERT_GT(areaCells, 0u);
    // The nails, not the toes: a small part of the picture.
    EXPECT_LT(nailCells, cols * rows / 5);

    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < cols; ++c) {
            if (!nail[static_cast<size_t>(r) * cols + c]) continue;
            Press(Cell(*game, c, r));
            Release(Cell(*game, c, r));
        }
    }
    Tick(2);
    EXPECT_GE(game->GetFilled(), game->GetFillLimit());
    EXPECT_TRUE(game->IsFinished());
    EXPECT_EQ(game->GetHearts(), 3);
    EXPECT_EQ(Coins().size(), 1u);
}

// Dabbing polish on the nails one after the other, quickly: a press close after the last one
// comes as a double press, and it paints all the same. Every nail polished wins the game with
// every heart, and the award is paid.
TEST_F(ZELFillMaskTest, QuickDabsOnTheToeNailsPaintThemAndWinTheGame)
{
    ASSERT_NO_FATAL_FAILURE(UseDemoData());
    coinsSeen = controller->GetCoinQueue().size();
    auto* game = dynamic_cast<ZELMinigameFillMask*>(Play("toe_nails", cust));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    Tick(5);
    const uint32_t cols = game->GetCols(), rows = game->GetRows();
    bool first = true;
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < cols; ++c) {
            if (game->GetGrid()[static_cast<size_t>(r) * cols + c] != ZELMinigameFillMask::kArea) continue;
            const math::Vec2 at = Cell(*game, c, r);
            if (first) {
                Press(at);
            } else {
                ui::UIManager::Instance().OnMouseDoublePress(widgetscript::Button(0), at);
            }
            first = false;
            Release(at);
        }
    }
    Tick(2);
    EXPECT_GE(game->GetFilled(), game->GetFillLimit());
    EXPECT_TRUE(game->IsFinished());
    EXPECT_EQ(game->GetHearts(), 3);
    EXPECT_EQ(Coins().size(), 1u);
}

// One rubbed cell foams a whole region of the hair: a player who has dabbed every region once
// sees the head covered in foam, with far fewer cells painted than the fill limit asks. The foam
// she sees is what wins, quickly enough for every heart.
TEST_F(ZELFillMaskTest, AHeadCoveredInFoamFinishesTheHairWash)
{
    ASSERT_NO_FATAL_FAILURE(UseDemoData());
    for (const char* name : {"hair_wash_easy", "hair_wash_med", "hair_wash_hard"}) {
        SCOPED_TRACE(name);
        coinsSeen = controller->GetCoinQueue().size();
        auto* game = dynamic_cast<ZELMinigameHairWash*>(Play(name, cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        Tick(5);
        const uint32_t cols = game->GetCols(), rows = game->GetRows();
        const uint32_t side = ZELMinigameHairWash::kRegionCells;
        const auto cell = [&](uint32_t c, uint32_t r) { return game->GetGrid()[static_cast<size_t>(r) * cols + c]; };
        int dabs = 0;
        for (uint32_t i = 0; i < game->GetRegionRows() && !game->IsFinished(); ++i) {
            for (uint32_t j = 0; j < game->GetRegionCols() && !game->IsFinished(); ++j) {
                // The hair cell of the region nearest its middle, unless the region foams already.
                bool foamed = false;
                int64_t best = -1;
                uint32_t bc = 0, br = 0;
                for (uint32_t r = i * side; r < std::min(rows, (i + 1) * side); ++r) {
                    for (uint32_t c = j * side; c < std::min(cols, (j + 1) * side); ++c) {
                        foamed = foamed || cell(c, r) == ZELMinigameFillMask::kPainted;
                        if (cell(c, r) != ZELMinigameFillMask::kArea) continue;
                        const int64_t dc = 2 * static_cast<int64_t>(c - j * side) - (side - 1);
                        const int64_t dr = 2 * static_cast<int64_t>(r - i * side) - (side - 1);
                        if (best < 0 || dc * dc + dr * dr < best) {
                            best = dc * dc + dr * dr;
                            bc = c;
                            br = r;
                        }
                    }
                }
                if (foamed || best < 0) continue;
                Press(Cell(*game, bc, br));
                Release(Cell(*game, bc, br));
                if (++dabs % 10 == 0) Tick(1);
            }
        }
        if (!game->IsFinished()) Tick(1);
        ASSERT_TRUE(game->IsFinished()) << "foamed " << game->GetFoamedFraction() << ", painted "
                                        << game->GetFilledFraction();
        EXPECT_GE(game->GetFoamedFraction(), game->GetFillLimit());
        // On the hard wash the painted cells fall well short of the limit: they alone would
        // never have ended it.
        if (std::string(name) == "hair_wash_hard") {
            EXPECT_LT(game->GetFilled(), game->GetFillLimit());
        }
        Tick(1);
        EXPECT_EQ(game->GetHearts(), 3);
        EXPECT_EQ(Coins().size(), 1u);
        Tick(120);
        EXPECT_FALSE(game->IsActive());
    }
}

// The demo's painting games pay by the time the player takes: rubbed all over at once, every
// heart; the same done after half the clock, two; after four fifths of it, one.
// Rubbing the lotion quickly: each stroke is one jump of the pointer across the back, and the
// strokes follow each other fast enough for the second press to come as a double press. Every
// stroke paints the whole way between its two pointer samples.
TEST_F(ZELFillMaskTest, QuickStrokesPaintTheWholeWayBetweenTwoPointerSamples)
{
    ASSERT_NO_FATAL_FAILURE(UseDemoData());
    auto* game = dynamic_cast<ZELMinigameFillMask*>(Play("fill_mask", cust));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    Tick(5);
    const uint32_t cols = game->GetCols(), rows = game->GetRows();
    ASSERT_GT(cols, 8u);
    const auto cell = [&](uint32_t c, uint32_t r) { return game->GetGrid()[static_cast<size_t>(r) * cols + c]; };
    // The widest run of the back on a row, in the upper and in the lower half.
    const auto widestRun = [&](uint32_t from, uint32_t to, uint32_t& row, uint32_t& first, uint32_t& last) {
        uint32_t best = 0;
        for (uint32_t r = from; r < to; ++r) {
            for (uint32_t c = 0; c < cols;) {
                if (cell(c, r) == ZELMinigameFillMask::kOutside) {
                    ++c;
                    continue;
                }
                uint32_t e = c;
                while (e + 1 < cols && cell(e + 1, r) != ZELMinigameFillMask::kOutside) ++e;
                if (e - c + 1 > best) {
                    best = e - c + 1;
                    row = r;
                    first = c;
                    last = e;
                }
                c = e + 1;
            }
        }
        return best;
    };
    struct Stroke {
        uint32_t row, first, last;
    } strokes[2];
    ASSERT_GT(widestRun(0, rows / 2, strokes[0].row, strokes[0].first, strokes[0].last), 6u);
    ASSERT_GT(widestRun(rows / 2, rows, strokes[1].row, strokes[1].first, strokes[1].last), 6u);
    ASSERT_EQ(Painted(*game), 0u);

    for (size_t k = 0; k < 2; ++k) {
        const Stroke& s = strokes[k];
        const math::Vec2 a = Cell(*game, s.first, s.row), b = Cell(*game, s.last, s.row);
        if (k == 0) {
            Press(a);
        } else {
            ui::UIManager::Instance().OnMouseDoublePress(widgetscript::Button(0), a);
        }
        Move(a, b);
        Release(b);
        for (uint32_t c = s.first; c <= s.last; ++c) {
            EXPECT_EQ(cell(c, s.row), ZELMinigameFillMask::kPainted) << "stroke " << k << " cell " << c;
        }
    }
    Tick(2);
    EXPECT_GT(game->GetFilled(), 0.0f);
}

TEST_F(ZELFillMaskTest, TheDemoPaintingGamesPayTheHeartsTheirTimeEarns)
{
    ASSERT_NO_FATAL_FAILURE(UseDemoData());
    const struct {
        float waited;
        int32_t hearts;
    } paces[] = {{0.0f, 3}, {0.5f, 2}, {0.8f, 1}};
    for (const char* name : {"hair_wash_easy", "hair_wash_hard", "fill_mask", "toe_nails"}) {
        for (const auto& pace : paces) {
            SCOPED_TRACE(std::string(name) + " after " + std::to_string(pace.waited));
            auto* game = dynamic_cast<ZELMinigameFillMask*>(Play(name, cust));
            ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
            Tick(5);
            Tick(static_cast<int>(pace.waited * game->GetTimer().duration / kFrame));
            EXPECT_FALSE(game->IsFinished());
            Rub(*game, game->GetCols() * game->GetRows());
            Tick(2);
            EXPECT_TRUE(game->IsFinished());
            EXPECT_EQ(game->GetHearts(), pace.hearts);
            Tick(120);
            EXPECT_FALSE(game->IsActive());
        }
    }
}

} // namespace
