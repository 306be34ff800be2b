// A room drawn as separate items (furniture, decorations), each a sprite on its own layer, read
// from a Lua file. Items can be shown or hidden, picked by name under a point, lit while the
// pointer is over them, made to pulse and flashed with a glowing outline.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "ui/ui_sprite.h"

class Shader;
namespace script {
class LuaObject;
}

struct ZELRoomItem {
    std::string name;
    ui::UISprite sprite;
    int32_t layer = 0;
    math::Counter flashTimer;
    float pulsePhase = 0.0f;
    float highlight = 0.0f;
    bool visible = true;
    bool pulsing = false;
    bool selected = false;
    bool flashing = false;
};

class ZELRoom {
public:
    static constexpr int32_t kDefaultWidth = 1366;
    static constexpr int32_t kDefaultHeight = 768;
    static constexpr const char* kImageFolder = "img/";
    static constexpr const char* kOutlineShader = "diffuse_blur";
    static constexpr const char* kHighlightShader = "ZELDesaturate";
    static constexpr float kFlashSeconds = 5.0f;
    // Highlight change per second, and the pulse's phase speed in radians per second.
    static constexpr float kHighlightSpeed = 6.0f;
    static constexpr float kPulseSpeed = 6.0f;
    static constexpr float kTwoPi = 6.283f;
    // Screens this close to 1.4222 (1024 x 720) keep the room's own width.
    static constexpr float kNarrowAspect = 1.4222222f;
    // The colour of the lighting pass: white at a third.
    static constexpr uint32_t kHighlightColour = 0x55FFFFFFu;

    ZELRoom();
    ~ZELRoom();
    ZELRoom(const ZELRoom&) = delete;
    ZELRoom& operator=(const ZELRoom&) = delete;

    // Replaces the items by those of the file; false for an empty path or a file that did not run.
    bool Load(const std::string& path);
    // One item from its table, placed for the screen fit; null when its picture cannot be had.
    std::unique_ptr<ZELRoomItem> LoadItem(const script::LuaObject& table, float offsetX, float scale,
                                          float roomWidth, float roomHeight);

    void Tick(float dt);
    // Items are drawn at their own places at full alpha; the offset and alpha are the caller's.
    void Render(const math::Vec2& offset = {0.0f, 0.0f}, float alpha = 1.0f);

    ZELRoomItem* FindItem(const std::string& name);
    void SetItemVisible(const std::string& name, bool visible);
    void SetSelected(const std::string& name, bool atOnce);
    void SetPulsing(const std::string& name);
    void FlashItem(const std::string& name, bool on, float seconds);
    // The frontmost visible item under the point, or "".
    std::string HitTest(const math::Vec2& point) const;

    // Room pixels cut off on the left and the horizontal scale for a screen of that size.
    static void FitScreen(float screenWidth, float screenHeight, float roomWidth, float roomHeight, float& offsetX,
                          float& scale);

    const std::vector<std::unique_ptr<ZELRoomItem>>& GetItems() const { return items_; }
    Shader* GetOutlineShader() const { return outline_.get(); }
    Shader* GetHighlightShader() const { return highlight_.get(); }

private:
    std::vector<std::unique_ptr<ZELRoomItem>> items_;
    std::unique_ptr<Shader> outline_;
    std::unique_ptr<Shader> highlight_;
};
