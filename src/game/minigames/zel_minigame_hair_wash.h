// The shampoo game: the player rubs over the customer's hair, seen from behind in her own style
// and colour, and foam rises over every part of the hair that has been rubbed. The fill-mask
// grid, brush and strokes are used unchanged; the progress shows as foam particle systems over
// regions of 4 x 4 cells instead of a revealed picture, and it is the foam that wins.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/zel_minigame_fill_mask.h"

class ZELMinigameHairWash : public ZELMinigameFillMask {
public:
    static constexpr uint32_t kRegionCells = 4;
    static constexpr const char* kFoamFile = "effects/part_shampoo.p2d";

    ZELMinigameHairWash();
    ~ZELMinigameHairWash() override;

    void Tick(float dt) override;
    void Render(const math::Vec2& position, const math::Vec2& size) override;
    bool OnPointerDown(const math::Vec2& point) override;
    bool OnPointerUp(const math::Vec2& point) override;
    void Restart() override;
    void RedrawMask() override;

    void UpdateFoam();
    void TickFoam(float dt);
    // Where the next bubble of the region (row, column) is born: one of its cells of hair, on
    // the screen, and the share of the region that hair covers; false without hair there.
    bool PickFoamCell(uint32_t row, uint32_t column, math::Vec2& from, math::Vec2& size, float& share) const;
    // The share of the hair's regions that show foam (inverse: that have none left).
    float GetFoamedFraction() const;

    uint32_t GetRegionCols() const { return regionCols_; }
    uint32_t GetRegionRows() const { return regionRows_; }
    // The foam of a region, or null.
    part2d::Part2D* GetFoam(uint32_t column, uint32_t row) const;
    size_t CountFoam() const;
    const std::string& GetHairImage() const { return hairImage_; }
    ui::UIWidget* GetHairWidget() const;

protected:
    void Reset() override;
    bool OnInitGame(const num::NamedValueList& params) override;
    bool SetupUI() override;
    // A head the player sees fully foamed is done: one rubbed cell foams a whole region, so
    // the painted cells of a head that looks covered may stay well short of the fill limit.
    bool IsComplete() const override;
    bool InitFillImage();
    void InitFoam();
    void ReleaseAll();
    // Whether a cell of the region (row, column) has the bit set.
    bool RegionHas(uint32_t row, uint32_t column, uint8_t bit) const;

    ui::UIWidget* hair_ = nullptr;
    std::shared_ptr<const bool> hairAlive_;
    std::string hairImage_;
    std::vector<part2d::Part2D*> foam_;
    uint32_t regionCols_ = 0;
    uint32_t regionRows_ = 0;
};
