// The timed UI step kinds: set an image, fade the colour, hide, move, and play particles around
// a widget. Each creator appends the new step to the widget's step list (which owns it) and
// returns it, or returns null for a null widget; the caller may then set a finish callback.
#pragma once

#include <string>

#include "core/math_vector.h"
#include "ui/ui_mover.h"
#include "ui/ui_object_edge.h"

namespace part2d {
class Part2D;
}

// Sets the widget's mouse-off image when its delay is over.
class UISetImage : public ui::UIMover {
public:
    static UISetImage* Create(ui::UIWidget* widget, float delay, const std::string& image,
                              const std::string& finishCommand = std::string());

    UISetImage(ui::UIWidget* widget, float delay, const std::string& image);
    void Finish() override;

    const std::string& GetImage() const { return image_; }

private:
    std::string image_;
};

// Fades the widget's colour from a start to an end colour (red, green, blue, alpha in 0..1).
class UIXFade : public ui::UIMover {
public:
    // The colour's red, green and blue come from the widget's colour at creation; only the
    // alphas (start, end) are given.
    static UIXFade* Create(ui::UIWidget* widget, float delay, float duration, const math::Vec2& alphas,
                           const std::string& finishCommand = std::string());

    UIXFade(ui::UIWidget* widget, float delay, float duration, const math::Vec4& start, const math::Vec4& end);
    void Apply(float dt) override;
    void Finish() override;

    const math::Vec4& GetStartColor() const { return start_; }
    const math::Vec4& GetEndColor() const { return end_; }

private:
    math::Vec4 start_;
    math::Vec4 end_;
};

// Hides the widget at once (after the one update every step spends in its delay).
class UIHide : public ui::UIMover {
public:
    static UIHide* Create(ui::UIWidget* widget);

    explicit UIHide(ui::UIWidget* widget);
    void Finish() override;
};

// Moves the widget between two positions relative to its parent.
class UIMove : public ui::UIMover {
public:
    static UIMove* Create(ui::UIWidget* widget, float delay, float duration, const math::Vec2& start,
                          const math::Vec2& end, const std::string& finishCommand = std::string());

    UIMove(ui::UIWidget* widget, float delay, float duration, const math::Vec2& start, const math::Vec2& end);
    void Apply(float dt) override;
    void Finish() override;

    const math::Vec2& GetStart() const { return start_; }
    const math::Vec2& GetEnd() const { return end_; }

private:
    math::Vec2 start_;
    math::Vec2 end_;
};

// Plays a particle system around the widget's outline; keeps running after its duration while
// the particles of the system's first group live. Does not block input.
class UIPart : public ui::UIMover {
public:
    static UIPart* Create(ui::UIWidget* widget, float delay, float duration, const std::string& particleSystem,
                          const std::string& finishCommand = std::string());

    // Borrows the system from the particle cache (it may stay null) and switches the anchor's
    // hit masks on.
    UIPart(ui::UIWidget* widget, float delay, float duration, const std::string& particleSystem);
    // Gives the system back to the particle cache.
    ~UIPart() override;

    void PostRender() override;
    bool BlocksInput() const override { return false; }
    void Finish() override;
    void Apply(float dt) override;

    // Spawns every group's capacity around the anchor's outline centroid; once.
    void PlaceParticles();

    part2d::Part2D* GetParticleSystem() const { return system_; }
    ui::UIWidget* GetAnchor() const { return anchor_; }
    bool IsStarted() const { return started_; }

private:
    part2d::Part2D* system_ = nullptr;
    bool started_ = false;
    ui::UIWidget* anchor_ = nullptr;
    ui::UIObjectEdge outline_;
    bool outlineBuilt_ = false;
};
