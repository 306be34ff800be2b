// What the UI cutscene tests share: the widget environment (recording device with a pool of
// recording render targets, recording sounds, a fresh UI manager, a 1024 x 512 screen), an
// empty atlas, the native size and the hide switch at their start-up values, the cutscene stage
// panel with its fixed widget names, and cutscenes loaded through the entry cache.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cutscene/cutscene_timeline.h"
#include "cutscene/ui_cutscene.h"
#include "cutscene/vfx_entry_cache.h"
#include "graphics/atlas_cache.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/widget_env.h"

namespace cutscenetest {

// The stage panel's layout: a frame picture, three tab buttons in a group, the video area, a
// badge, a label, two buttons and two empty areas.
inline const char* kStagePanel = R"(
Panel = {
    Name = "cutscene_stage", Type = "Panel", Pos = { 0, 0 }, Size = { 1, 1 },
    Children = {
        { Name = "stage_frame", Pos = { 0.125, 0.125 }, Size = { 0.75, 0.75 }, MouseOff = "frame.png" },
        { Name = "tabs", Pos = { 0.125, 0.03125 }, Size = { 0.5, 0.0625 }, Children = {
            { Name = "tab_video", Pos = { 0, 0 }, Size = { 0.125, 0.0625 }, MouseOff = "tab.png" },
            { Name = "tab_particles", Pos = { 0.1875, 0 }, Size = { 0.125, 0.0625 }, MouseOff = "tab.png" },
            { Name = "tab_characters", Pos = { 0.375, 0 }, Size = { 0.125, 0.0625 }, MouseOff = "tab.png" },
        } },
        { Name = "video", Pos = { 0.1875, 0.1875 }, Size = { 0.625, 0.5 } },
        { Name = "badge", Pos = { 0.75, 0.0625 }, Size = { 0.0625, 0.125 }, MouseOff = "badge.png" },
        { Name = "event_label", Pos = { 0.1875, 0.75 }, Size = { 0.5, 0.0625 } },
        { Name = "btn_replay", Pos = { 0.5, 0.875 }, Size = { 0.125, 0.0625 }, MouseOff = "button.png" },
        { Name = "btn_back", Pos = { 0.6875, 0.875 }, Size = { 0.125, 0.0625 }, MouseOff = "button.png" },
        { Name = "particles_area", Pos = { 0.1875, 0.1875 }, Size = { 0.625, 0.5 } },
        { Name = "characters_area", Pos = { 0.1875, 0.1875 }, Size = { 0.625, 0.5 } },
    },
}
)";

class UICutsceneTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        AtlasCache::ResetForTests();
        cutscene::GetUINativeSize() = {};
        cutscene::UICutsceneHolder::HidePanels = true;
        for (const char* picture : {"frame.png", "tab.png", "badge.png", "button.png"}) graphics_->Add(picture, 64, 64);
    }
    void TearDown() override
    {
        // The panels give their entries back to the cache as they go, so they go first.
        ui::UIManager::Instance().ResetForTests();
        cutscene::VFXEntryCache::ClearAll();
        AtlasCache::ResetForTests();
        cutscene::GetUINativeSize() = {};
        cutscene::UICutsceneHolder::HidePanels = true;
        WidgetEnv::TearDown();
    }

    // Writes the stage panel as "ui/cutscene_stage.ui".
    void WriteStage() { data_.Write("ui/cutscene_stage.ui", kStagePanel); }

    // Borrows the "uianim" entry of the file written from text.
    cutscene::UICutscene* Load(const std::string& text, const std::string& name = "test")
    {
        data_.Write("cutscenes/" + name + ".lua", text);
        cutscene::VFXEntry* entry = cutscene::VFXEntryCache::Instance().GetEntry(cutscene::kUIAnimKind, name);
        auto* cutscene = dynamic_cast<cutscene::UICutscene*>(entry);
        EXPECT_NE(cutscene, nullptr) << name;
        return cutscene;
    }

    testsupport::ScopedLogCapture log_;
};

} // namespace cutscenetest
