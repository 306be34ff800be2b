/*
 * Shows the painting game as foam on the customer's hair. The inherited grid records the rubbed
 * cells, and this code groups them into square regions, each holding one particle effect while any
 * of its cells is painted. Set-up must build the grid before the regions, whose counts come from
 * it. Each tick first brings the effects into line with the grid, then lets them bubble from cells
 * that hold hair. The effects are borrowed from a shared cache and must be given back before the
 * list is dropped.
 */
#include "game/minigames/zel_minigame_hair_wash.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/base_audio.h"
#include "core/log.h"
#include "core/random.h"
#include "game/rules/zel_actor.h"
#include "game/rules/zel_data.h"
#include "graphics/image.h"
#include "hst/world/hst_actor.h"
#include "scene/part2d/part2d.h"
#include "ui/sprite_set.h"
#include "ui/ui_widget.h"

ZELMinigameHairWash::ZELMinigameHairWash()
{
    // The foam is the progress and the game plays its sound itself.
    drawEffect_ = false;
    playSound_ = false;
}

ZELMinigameHairWash::~ZELMinigameHairWash() { ReleaseAll(); }

void ZELMinigameHairWash::Reset()
{
    ZELMinigameFillMask::Reset();
    // Has to run before hair_ is cleared, because it also takes the shader off the widget and
    // finds it through that pointer.
    ReleaseAll();
    hair_ = nullptr;
    hairAlive_.reset();
    hairImage_.clear();
    // Set again after the base reset, so that both stay off whatever it leaves in them.
    drawEffect_ = false;
    playSound_ = false;
}

ui::UIWidget* ZELMinigameHairWash::GetHairWidget() const
{
    return hair_ && hairAlive_ && *hairAlive_ ? hair_ : nullptr;
}

bool ZELMinigameHairWash::OnInitGame(const num::NamedValueList& params)
{
    // Calls the common base directly and runs the painting steps itself, because the picture comes
    // from the customer. The order matters: the picture's name is needed for the grid, and the
    // grid's size for the foam regions.
    if (!customer_ || !ZELMinigame::OnInitGame(params)) return false;
    ReadFillParams(params);
    if (!InitFillImage()) return false;
    if (!InitFillGrid()) return false;
    BuildBrush();
    InitFoam();
    return true;
}

bool ZELMinigameHairWash::InitFillImage()
{
    const std::string actorName = customer_->GetInfo().Name.GetName();
    const ZELMinigameActorInfo* actor = ZELMinigameActorData::Get().Find(actorName);
    const auto* salon = dynamic_cast<const ZELActor*>(customer_);
    const int32_t style = salon ? salon->GetHairStyle() : 0;
    if (actor) hairImage_ = actor->prefix + (style == 1 ? actor->hairBackImg2 : actor->hairBackImg1);
    if (hairImage_.empty() || !SetFillImage(hairImage_)) {
        LOG_MSG(MSG_BADDATA) << "Failed to load hair sprite \"" << hairImage_ << "\" for actor " << actorName;
        return false;
    }
    return true;
}

void ZELMinigameHairWash::InitFoam()
{
    // Gives back effects from an earlier round before the list is overwritten. It also zeroes the
    // region counts, so it must precede their calculation.
    ReleaseAll();
    // Rounded up so that leftover cells get a region of their own: with regions of 4 cells, 10
    // columns would give (10 + 3) / 4 = 3, the last one 2 cells wide.
    regionCols_ = std::max(1u, (cols_ + kRegionCells - 1) / kRegionCells);
    regionRows_ = std::max(1u, (rows_ + kRegionCells - 1) / kRegionCells);
    foam_.assign(static_cast<size_t>(regionCols_) * regionRows_, nullptr);
    UpdateFoam();
}

bool ZELMinigameHairWash::SetupUI()
{
    if (!ZELMinigameFillMask::SetupUI()) return false;
    ui::UIWidget* hair = RequireWidget("customer_hair");
    if (!hair) return false;
    hair_ = hair;
    hairAlive_ = hair->GetAliveFlag();
    DressHairWidget(hair, hairImage_, fillWidth_, fillHeight_);
    // The fill area is laid exactly over the hair after dressing. PickFoamCell converts grid cells
    // to screen positions through this area, so a mismatch would put the foam beside the hair.
    if (ui::UIWidget* area = GetFillArea()) {
        area->SetScreenPosition(hair->GetScreenPosition());
        area->SetSize(hair->GetSize());
    }
    SetCursor(1);
    return true;
}

// ---- Pointer ---------------------------------------------------------------------------------

bool ZELMinigameHairWash::OnPointerDown(const math::Vec2& point)
{
    // painting_ is read before the base handler runs, so it still tells whether this press begins
    // a stroke or continues one.
    if (!painting_) {
        SetCursor(2);
        PlaySound();
    } else if (sound_ && !audio::Audio::Get().IsChannelPlaying(sound_)) {
        // The shampoo keeps sounding while the player keeps rubbing.
        PlaySound();
    }
    return ZELMinigameFillMask::OnPointerDown(point);
}

bool ZELMinigameHairWash::OnPointerUp(const math::Vec2& point)
{
    SetCursor(1);
    StopSound();
    return ZELMinigameFillMask::OnPointerUp(point);
}

// ---- Foam ------------------------------------------------------------------------------------

void ZELMinigameHairWash::RedrawMask()
{
    // Takes the place of redrawing a mask picture: the painted grid is shown by the foam alone.
    if (dirty_) UpdateFoam();
}

// Tests a bit, not a whole cell value: 1 is set in both unpainted and painted area cells, 2 only
// in painted ones. The limits cut off regions that reach past the grid's last row or column.
bool ZELMinigameHairWash::RegionHas(uint32_t row, uint32_t column, uint8_t bit) const
{
    for (uint32_t r = row * kRegionCells; r < std::min(rows_, (row + 1) * kRegionCells); ++r) {
        for (uint32_t c = column * kRegionCells; c < std::min(cols_, (column + 1) * kRegionCells); ++c) {
            if (grid_[static_cast<size_t>(r) * cols_ + c] & bit) return true;
        }
    }
    return false;
}

// Counts regions instead of cells, leaving out those without hair. One painted cell makes a region
// foamed, so 13 foamed regions of 20 give 0.65. In the inverse game the regions with no painted
// cell count as done. A grid without any hair gives 1.
float ZELMinigameHairWash::GetFoamedFraction() const
{
    if (grid_.empty() || regionCols_ == 0 || regionRows_ == 0) return GetFilledFraction();
    uint32_t hair = 0, done = 0;
    for (uint32_t i = 0; i < regionRows_; ++i) {
        for (uint32_t j = 0; j < regionCols_; ++j) {
            if (!RegionHas(i, j, 1)) continue;
            ++hair;
            // The foam follows the painted cells, as UpdateFoam shows it.
            const bool foamed = RegionHas(i, j, 2);
            if (foamed != inverse_) ++done;
        }
    }
    return hair == 0 ? 1.0f : static_cast<float>(done) / static_cast<float>(hair);
}

bool ZELMinigameHairWash::IsComplete() const
{
    // Either measure wins. A region foams from its first painted cell, so the hair can look
    // covered well before enough single cells are painted.
    return ZELMinigameFillMask::IsComplete() || GetFoamedFraction() >= fillLimit_;
}

// Changes only regions whose state differs from the grid, so repeated calls neither acquire an
// effect twice nor restart one that is running.
void ZELMinigameHairWash::UpdateFoam()
{
    if (foam_.empty() || grid_.empty()) return;
    part2d::Part2DCache& cache = part2d::Part2DCache::Instance();
    for (uint32_t i = 0; i < regionRows_; ++i) {
        for (uint32_t j = 0; j < regionCols_; ++j) {
            const bool painted = RegionHas(i, j, 2);
            part2d::Part2D*& foam = foam_[static_cast<size_t>(i) * regionCols_ + j];
            if (painted && !foam) {
                foam = cache.Acquire(kFoamFile);
            } else if (!painted && foam) {
                cache.Release(foam);
                foam = nullptr;
            }
        }
    }
}

// Picks a random hair cell of the region and returns its corner and size on the screen, with the
// share of a full region that is hair: 4 cells in a 4 x 4 region would give 0.25. Returns false,
// leaving the outputs alone, when the area is gone or the region holds no hair.
bool ZELMinigameHairWash::PickFoamCell(uint32_t row, uint32_t column, math::Vec2& from, math::Vec2& size,
                                       float& share) const
{
    const ui::UIWidget* area = GetFillArea();
    if (!area || cols_ == 0 || rows_ == 0 || row >= regionRows_ || column >= regionCols_) return false;
    std::vector<uint32_t> hair;
    for (uint32_t r = row * kRegionCells; r < std::min(rows_, (row + 1) * kRegionCells); ++r) {
        for (uint32_t c = column * kRegionCells; c < std::min(cols_, (column + 1) * kRegionCells); ++c) {
            if (grid_[static_cast<size_t>(r) * cols_ + c] & 1) hair.push_back(r * cols_ + c);
        }
    }
    if (hair.empty()) return false;
    const uint32_t pick = hair[static_cast<size_t>(num::GetRandom().RangeInt(0, static_cast<int32_t>(hair.size()) - 1))];
    size = math::Vec2(area->GetSize().x / static_cast<float>(cols_), area->GetSize().y / static_cast<float>(rows_));
    // The pick is a flat grid index: with 40 columns, 85 is column 5 of row 2.
    from = area->GetScreenPosition() +
           math::Vec2(static_cast<float>(pick % cols_) * size.x, static_cast<float>(pick / cols_) * size.y);
    share = static_cast<float>(hair.size()) / static_cast<float>(kRegionCells * kRegionCells);
    return true;
}

void ZELMinigameHairWash::TickFoam(float dt)
{
    if (foam_.empty()) return;
    for (uint32_t i = 0; i < regionRows_; ++i) {
        for (uint32_t j = 0; j < regionCols_; ++j) {
            part2d::Part2D* foam = foam_[static_cast<size_t>(i) * regionCols_ + j];
            if (!foam || foam->GetGroupCount() == 0) continue;
            foam->Tick(dt);
            // The bubbles rise from the region's hair cells alone, as many as the hair there
            // holds: spread over the whole region, an edge region with one cell of hair foamed
            // far outside the hair's outline.
            math::Vec2 from, size;
            float share = 0.0f;
            // Existing bubbles age by the full time step above; only the time given for new ones
            // is scaled, so thin edge regions foam less.
            if (PickFoamCell(i, j, from, size, share)) foam->Generate(dt * share, from, size, false);
        }
    }
}

// Takes the column first, unlike RegionHas and PickFoamCell. Null means no foam there or a
// position outside the regions.
part2d::Part2D* ZELMinigameHairWash::GetFoam(uint32_t column, uint32_t row) const
{
    if (column >= regionCols_ || row >= regionRows_ || foam_.empty()) return nullptr;
    return foam_[static_cast<size_t>(row) * regionCols_ + column];
}

size_t ZELMinigameHairWash::CountFoam() const
{
    return static_cast<size_t>(std::count_if(foam_.begin(), foam_.end(), [](const part2d::Part2D* f) { return f; }));
}

// Can be called repeatedly: the list ends up empty and the counts zero, after which
// GetFoamedFraction falls back to the cell fraction.
void ZELMinigameHairWash::ReleaseAll()
{
    for (part2d::Part2D*& foam : foam_) {
        if (foam) part2d::Part2DCache::Instance().Release(foam);
        foam = nullptr;
    }
    foam_.clear();
    regionCols_ = regionRows_ = 0;
    if (ui::UIWidget* hair = GetHairWidget()) hair->SetShader(nullptr, false);
}

// ---- Per frame -------------------------------------------------------------------------------

void ZELMinigameHairWash::Tick(float dt)
{
    // No mask target is ever made: the fill-mask tick asks for the foam every frame.
    ZELMinigameFillMask::Tick(dt);
    // Runs after the base tick, so regions painted since the last frame already have their foam.
    if (IsActive()) TickFoam(dt);
}

void ZELMinigameHairWash::Render(const math::Vec2&, const math::Vec2&)
{
    // Every region's foam is the same picture: one draw for all of them.
    part2d::Part2D::RenderAll(foam_, math::Vec2(0.0f, 0.0f), 1.0f);
    // Drawn after the foam so that the effect and the cursor lie on top of it.
    RenderEffect();
    RenderCursor();
}

void ZELMinigameHairWash::Restart()
{
    // Runs while hair_ is still set, so the widget loses its shader before the base starts the
    // game over.
    ReleaseAll();
    ZELMinigameFillMask::Restart();
}
