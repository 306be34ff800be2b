// What the cutscene tests share: a recording device at a fixed screen size, a data folder of
// their own, and Lua text run into a state.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <lauxlib.h>

#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "cutscene/vfx_entry_cache.h"
#include "cutscene_fixtures.h"
#include "graphics/draw2d.h"
#include "graphics/recording_graphics.h"
#include "support/test_support.h"
#include "ui/sprite_fixture.h"

namespace cutscenetest {

// Gives every test a fresh device, data root and sprite set, and clears these process-wide objects
// again afterwards.
class CutsceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx::ResetForTests();
        gfx::SetScreenSize(1366, 768);
        auto graphics = std::make_unique<SpriteTestGraphics>();
        // The device is moved into Graphics on the next line, so the raw pointer has to be taken
        // first. It is valid only until Graphics::Destroy.
        graphics_ = graphics.get();
        Graphics::Create(std::move(graphics));
        vfs::VFS::GetInstance().SetDataRoot(data_.Path());
        script::ScriptHelper::ResetForTests();
        ResetSprites();
    }
    void TearDown() override
    {
        // Entries are dropped first, while the sprites, the data root and the device still exist.
        cutscene::VFXEntryCache::ClearAll();
        ResetSprites();
        vfs::VFS::ResetForTests();
        Graphics::Destroy();
        gfx::ResetForTests();
    }

    // These settings outlive a test, so they are put back both before and after it. A test that
    // changes one cannot affect the next.
    static void ResetSprites()
    {
        ui::SpriteSet& set = ui::SpriteSet::Instance();
        set.Clear();
        set.SetLazy(false);
        set.SetTexelInset(0.5f);
        ui::UISprite::SetDeferAllLoading(false);
        ui::UISprite::SetDeferSpriteSetLoading(false);
        ui::UISprite::SetDeviceUVInset(false);
    }

    SpriteTestGraphics* graphics_ = nullptr;
    testsupport::TempDir data_;
    testsupport::ScopedLogCapture log_;
};

} // namespace cutscenetest
