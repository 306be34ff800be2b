// The settings page of the slide-out menus: difficulty, language, fullscreen, hints, the effect
// and music volumes and deleting the current profile.
#pragma once

#include <cstdint>

#include "hst/interface/hst_subpanel.h"

namespace hst {

class HSTSubpanelSettings : public HSTSubpanel {
public:
    using HSTSubpanel::HSTSubpanel;

    void Refresh() override;

    virtual void OnLanguage(int32_t event, ui::UIWidget* widget);
    virtual void OnLanguageClosed(int32_t event, ui::UIWidget* widget);
    // The clicked box carries its difficulty (0, 1, 2) as user data.
    virtual void OnDifficulty(int32_t event, ui::UIWidget* widget);
    virtual void OnFullscreen(int32_t event, ui::UIWidget* widget);
    virtual void OnSfxVolume(int32_t event, ui::UIWidget* widget);
    virtual void OnMusicVolume(int32_t event, ui::UIWidget* widget);
    virtual void OnHints(int32_t event, ui::UIWidget* widget);
    virtual void OnDeleteProfile(int32_t event, ui::UIWidget* widget);
    virtual void DeleteProfileConfirmed(int32_t event, ui::UIWidget* widget);

    // The language screen's first showing in this process gets the first-time flag.
    static void ResetLanguageFirstTimeForTests();

protected:
    ui::UIWidget* Find(const char* name) const;
    void SetDifficultyTip(int32_t difficulty) const;

    ui::UIWidget* easy_ = nullptr;
    ui::UIWidget* normal_ = nullptr;
    ui::UIWidget* hard_ = nullptr;
    ui::UIWidget* tipText_ = nullptr;
};

} // namespace hst
