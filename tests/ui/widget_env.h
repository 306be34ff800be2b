// Widget drawing, input and layout tests share this: the sprite fixture's picture-serving
// recording Graphics with a render-target pool that records, a console and an audio back end
// that record, the UI manager reset, the mouse far away, and a 1024 x 512 screen (so pixel
// sizes are exact in floats).
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "audio/base_audio.h"
#include "graphics/image_cache.h"
#include "platform/mouse.h"
#include "sprite_fixture.h"
#include "support/draw_box.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace widgetenv {

class RecordingConsole : public app::ConsoleService {
public:
    void Execute(const std::string& command) override
    {
        commands.push_back(command);
        if (onExecute) onExecute(command);
    }
    std::vector<std::string> commands;
    std::function<void(const std::string&)> onExecute;
};

class RecordingSounds : public audio::SilentAudio {
public:
    uint32_t PlaySound(const std::string& name, float volume, float delay) override
    {
        played.push_back(name);
        volumes.push_back(volume);
        delays.push_back(delay);
        return 0;
    }
    std::vector<std::string> played;
    std::vector<float> volumes;
    std::vector<float> delays;
};

// A render target without a device that counts what was asked of it.
class FakeTarget : public ImageCache {
public:
    bool Create(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override
    {
        width_ = width;
        height_ = height;
        bitsPerPixel_ = bitsPerPixel;
        ++creates;
        return true;
    }
    void Clear(uint32_t argb) override { clears.push_back(argb); }
    bool BeginRender() override
    {
        ++begins;
        return canRender;
    }
    void EndRender() override { ++ends; }
    void ReleaseDeviceObjects() override { ++deviceReleases; }
    bool Recreate() override { return true; }
    void Bind(int32_t) override { ++binds; }

    int creates = 0;
    int begins = 0;
    int ends = 0;
    int binds = 0;
    int deviceReleases = 0;
    bool canRender = true;
    std::vector<uint32_t> clears;
};

class FakeTargetPool : public ImageCachePool {
public:
    ~FakeTargetPool() override { DeleteAll(); }
    std::unique_ptr<ImageCache> CreateTarget() override { return std::make_unique<FakeTarget>(); }
};

// Corners of the quad a draw call covered, in pixels, and its texture corners.
using testsupport::BoxOf;
using testsupport::QuadBox;

class WidgetEnv : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        gfx::SetScreenSize(1024, 512);
        auto pool = std::make_unique<FakeTargetPool>();
        pool_ = pool.get();
        graphics_->SetImageCachePool(std::move(pool));
        app::SetConsole(&console_);
        audio::Audio::Install(&sounds_);
        ui::UIManager::Instance().ResetForTests();
        MoveMouse({-1.0f, -1.0f});
    }
    void TearDown() override
    {
        ui::UIManager::Instance().ResetForTests();
        audio::Audio::Install(nullptr);
        app::SetConsole(nullptr);
        SpriteFixture::TearDown();
    }

    static void MoveMouse(const math::Vec2& where) { input::Mouse::GetInstance().GetState(0)->position = where; }
    static ui::UIManager& Manager() { return ui::UIManager::Instance(); }
    // An empty panel named "panel" over the whole screen.
    static ui::UIWidget* AddScreenPanel()
    {
        ui::UIWidget* panel = Manager().AddEmptyPanel("panel");
        panel->Create("panel", {0.0f, 0.0f}, {1.0f, 1.0f});
        return panel;
    }

    // A widget built in code, without parent.
    static std::unique_ptr<ui::UIWidget> MakeWidget(const std::string& name, const math::Vec2& position,
                                                    const math::Vec2& size)
    {
        auto widget = std::make_unique<ui::UIWidget>(nullptr, name);
        widget->Create(name, position, size);
        return widget;
    }
    // A child at a position relative to its parent; owned by the parent.
    static ui::UIWidget* AddChild(ui::UIWidget& parent, const std::string& name, const math::Vec2& position,
                                  const math::Vec2& size)
    {
        auto* child = new ui::UIWidget(&parent, name);
        child->Create(name, position, size);
        if (!parent.AddChild(child)) {
            delete child;
            return nullptr;
        }
        return child;
    }
    // A plain picture of that name (64 x 64 texture) set as a state image.
    void GiveImage(ui::UIWidget& widget, int32_t index, const std::string& name)
    {
        graphics_->Add(name, 64, 64);
        widget.SetStateImage(index, name);
    }

    FakeTargetPool* pool_ = nullptr;
    RecordingConsole console_;
    RecordingSounds sounds_;
};

}  // namespace widgetenv
