// The hair-cut game: the customer's hair seen from behind, in her own style and colour, with
// stray strands sticking out along its outline. Each click on a strand snips it; the cut strand
// falls and fades. The game is won when every strand is cut. The strands are scattered over the
// hair picture's real shape, read from its hit mask, so they sit on the outline of any style.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/zel_minigame.h"

class AlphaMask;

class ZELMinigameHairCut : public ZELMinigame {
public:
    static constexpr int32_t kMaxStrays = 25;
    static constexpr int32_t kStrandKinds = 3;

    struct Strand {
        float x = 0.0f;      // fractions of the hair widget's width and height
        float y = 0.0f;
        float scale = 1.0f;
        float angle = 0.0f;  // degrees
        int32_t kind = 0;
        float fade = 1.0f;
        bool cut = false;
    };

    // The solid band of a hair picture and its three sample rows (upper, middle, lower) with
    // their leftmost and rightmost solid pixels.
    struct HairShape {
        int32_t top = 0;
        int32_t bottom = 0;
        std::array<int32_t, 3> rows{};
        std::array<int32_t, 3> left{};
        std::array<int32_t, 3> right{};
    };

    ~ZELMinigameHairCut() override;

    void Tick(float dt) override;
    void Render(const math::Vec2& position, const math::Vec2& size) override;
    bool OnPointerPick(const math::Vec2& point) override;
    bool OnPointerUp(const math::Vec2& point) override;
    bool OnPointerEvent8(const math::Vec2& point) override;
    void Restart() override;

    // False for a mask with no solid pixel in its w x h picture.
    static bool AnalyseHairShape(const AlphaMask& mask, int32_t w, int32_t h, HairShape& out);

    bool InitSprites();
    bool LoadStrandImages(const std::string& name);
    bool PlaceStrands();
    void ClearHairShader();

    const std::vector<Strand>& GetStrands() const { return strands_; }
    int32_t GetStrayCount() const { return strayCount_; }
    int32_t GetKinds() const { return kinds_; }
    const ui::UISprite& GetStrandSprite(int32_t kind) const;
    const std::string& GetHairImage() const { return hairImage_; }
    ui::UIWidget* GetHairWidget() const;
    // A strand's place and size on the screen (its centre and its box).
    math::Vec2 StrandCentre(const Strand& strand) const;
    math::Vec2 StrandSize(const Strand& strand) const;

protected:
    void Reset() override;
    bool OnInitGame(const num::NamedValueList& params) override;
    bool SetupUI() override;

    ui::UIWidget* hair_ = nullptr;
    std::shared_ptr<const bool> hairAlive_;
    std::string hairImage_;
    // The hair picture's size in pixels, as the strands were placed on it.
    int32_t hairWidth_ = 0;
    int32_t hairHeight_ = 0;
    int32_t strayCount_ = 0;
    int32_t kinds_ = 0;
    std::array<ui::UISprite, kStrandKinds> strandSprites_;
    std::vector<Strand> strands_;
};
