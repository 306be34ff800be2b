// Award popup and list tests share this: panels and the two achievement tables in one temp data
// folder, a fresh popup manager, and sprite names kept without loading pictures, so an image
// name set on a widget can be read back (a name the sprite set does not know reads as empty).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "core/keywords.h"
#include "core/string_utils.h"
#include "gameflow/screens/achievement_data.h"
#include "gameflow/screens/achievements.h"
#include "ui/sprite_set.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"
#include "achievement_test_env.h"
#include "ui_popup_test_env.h"

namespace achievementuitest {

class AchievementUiTest : public popuptest::PopupDataTest {
protected:
    void SetUp() override
    {
        PopupDataTest::SetUp();
        Keywords::SetProfileSource(&profile);
        ui::UISprite::SetDeferAllLoading(true);
        ui::SpriteSet::Instance().Clear();
        ui::SpriteSet::Instance().SetLazy(true);
    }
    void TearDown() override
    {
        ui::SpriteSet::Instance().Clear();
        ui::SpriteSet::Instance().SetLazy(false);
        ui::UISprite::SetDeferAllLoading(false);
        Keywords::SetProfileSource(nullptr);
        PopupDataTest::TearDown();
    }

    // Rows are the inside of the two global tables.
    void LoadTables(const std::string& achievementRows, const std::string& triggerRows = "")
    {
        std::filesystem::create_directories(dir.File("infos"));
        Write("infos/achievements.lua", "Achievements = {\n" + achievementRows + "\n}\n");
        Write("infos/achievementtriggers.lua", "AchievementTriggers = {\n" + triggerRows + "\n}\n");
        ASSERT_TRUE(data.LoadFile(gameflow::AchievementData::kFileName));
        // An empty trigger table reads as a failure; the tests without triggers do not mind.
        const bool triggersRead = triggers.LoadFile(gameflow::AchievementTriggerData::kFileName);
        if (!triggerRows.empty()) {
            ASSERT_TRUE(triggersRead);
        }
    }
    std::unique_ptr<gameflow::Achievements> Make()
    {
        return std::make_unique<gameflow::Achievements>(&data, &triggers);
    }
    static void KnowSprites(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            ui::SpriteSet::Instance().CreateInstance(name, std::string(name) + ".png", 1, 10, false, false, 0, 0,
                                                     false, -1, false, false, 0, 0, false);
        }
    }
    static std::string ImageOf(const ui::UIWidget* widget) { return widget ? widget->GetSprite(0).name : "<none>"; }
    static std::string TextOf(const ui::UIWidget* widget)
    {
        return widget ? num::ToString(widget->GetTextField().GetSourceText()) : "<none>";
    }

    achievementtest::ProfileStandIn profile;
    gameflow::AchievementData data;
    gameflow::AchievementTriggerData triggers;
};

} // namespace achievementuitest
