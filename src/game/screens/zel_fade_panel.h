// The dimming behind the game's popups: a full-screen white-tinted image that fades in under a
// registered panel on top, twinkles the panel's "sparkle" widgets, closes the panel on Escape or
// a click beside it, and swallows clicks meant for the screen below.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/ui_widget.h"

class ZELFadePanelManager;

// The full-screen widget the manager draws with.
class ZELFadePanel : public ui::UIWidget {
public:
    static constexpr const char* kName = "_zel_fade_panel_";

    ZELFadePanel();
    // Owned by the UI manager; the manager forgets it when it goes (an application reload
    // deletes every panel).
    ~ZELFadePanel() override;

    // A click beside the top popup's controls presses its close button; consumed while shown.
    bool OnMousePress(const math::Vec2& point, int32_t button) override;
    bool OnMouseUp(const math::Vec2& point, int32_t button) override;
};

class ZELFadePanelManager {
public:
    static constexpr const char* kBackgroundImage = "ui_img/fade_bg.png";
    static constexpr int32_t kSparkleSlots = 8;
    // The most the background is tinted, of 255.
    static constexpr float kMaxAlpha = 165.0f;

    struct Sparkle {
        ui::UIWidget* widget = nullptr;
        float speed = 0.0f;
        float phase = 0.0f;
        int32_t flags = 0;
    };

    struct Entry {
        std::string name;
        std::string closeButton;
        bool dims = false;
        bool escapeCloses = false;
        bool active = false;
        std::array<Sparkle, kSparkleSlots> sparkles{};
        float sparkleAlpha = 0.0f;
        // Negative until the sparkles were first looked for: up to eight are searched then.
        int32_t sparkleCount = -1;
        // The panel the sparkles run on; its alive flag tells when it has been deleted.
        ui::UIWidget* panel = nullptr;
        std::shared_ptr<const bool> panelAlive;
    };

    // The process-wide instance, built (with its widget) on the first call.
    static ZELFadePanelManager& Get();

    // Ignored for an empty name; a known name (any case) gets the new settings.
    void RegisterPanel(const std::string& name, bool dims, bool escapeCloses, const std::string& closeButton);
    Entry* FindPanel(const std::string& name);

    // Every frame of the screens that show registered panels.
    void UpdateForTopPanel(float dt);
    // Checks which active panels are still up; animates their sparkles when dt is above 0.
    void Tick(float dt);
    // Clears the shown and fading state, hides the widget and deactivates every entry.
    void Reset();
    // Corner close buttons Escape presses on a panel that has none of the usual names.
    static constexpr const char* kCornerCloseButtons[] = {"close_btn", "closebtn"};

    // Escape: presses the close button of the top popup while a registered panel is shown.
    void OnEscape();
    // The close button of a registered panel whose escapeCloses is set, as if clicked (not
    // while it or a parent is hidden or inactive); false when the panel has no such button.
    bool PressCloseButton(ui::UIWidget* panel);
    // Drops every entry and forgets the widget (the UI manager owns it).
    void Clear();
    bool IsAnyDimmingActive() const;

    bool IsShown() const { return shown_; }
    bool IsFading() const { return fading_; }
    float GetFadeAlpha() const { return fadeAlpha_; }
    ZELFadePanel* GetFadeWidget() const { return fadeWidget_; }
    const std::vector<std::unique_ptr<Entry>>& GetEntries() const { return entries_; }

    // One step of the background's alpha toward 1 (in) or 0 (out).
    static float FadeInStep(float alpha, float dt);
    static float FadeOutStep(float alpha, float dt);
    // The tint and rotation of a sparkle for its phase, flags and the entry's sparkle alpha.
    static num::ColorARGB SparkleColour(float phase, int32_t flags, float sparkleAlpha);
    static float SparkleRotation(float phase);

private:
    friend class ZELFadePanel;

    ZELFadePanelManager() = default;
    // Makes the widget (or takes up one a previous instance left in the panel list).
    void BuildWidget();
    void StartSparkles(Entry& entry, ui::UIWidget* panel);
    static void AnimateSparkles(Entry& entry, float dt);
    static void RandomiseSparkle(Sparkle& sparkle);
    void OnWidgetDestroyed(ZELFadePanel* widget);

    std::vector<std::unique_ptr<Entry>> entries_;
    ZELFadePanel* fadeWidget_ = nullptr;
    float fadeAlpha_ = 0.0f;
    bool fading_ = false;
    bool shown_ = false;
};
