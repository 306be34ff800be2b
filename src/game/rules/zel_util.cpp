/*
 * Shared helpers that reach the running application through its global singletons and mostly
 * return null or do nothing when one is missing. They report a broken day file, borrow render
 * images of power-of-two size, measure sprites, and destroy or reload widgets. The release half
 * starts from a bit mask: a filter strips the costlier bits unless forced or cheating, then the
 * remaining bits run in a fixed order over popups, animations, image caches, particles and
 * sprites. State kept here is small: one pending file name and two optional callbacks.
 */
#include "game/rules/zel_util.h"

#include <string>
#include <utility>

#include "core/str_man.h"
#include "core/string_utils.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_config.h"
#include "game/rules/zel_game_rms.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image.h"
#include "graphics/image_cache.h"
#include "graphics/surface.h"
#include "app/game_application.h"
#include "gameflow/ui_popup_manager.h"
#include "scene/bones/vanim_cache.h"
#include "scene/part2d/part2d.h"
#include "hst/data/hst_config.h"
#include "hst/interface/hst_popup.h"
#include "gameflow/ui_popup.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace ZELUtil {

ZELApp* GetApp()
{
    // The cast gives null both before an application exists and when the running one is of another
    // type, so callers have to check.
    return dynamic_cast<ZELApp*>(GameApp::GetInstance());
}

namespace {
// Empty means no report is pending. A second report before the first is taken replaces it.
std::string g_brokenDayFile;
} // namespace

void ReportBrokenDayFile(const std::string& dataFile)
{
    g_brokenDayFile = dataFile;
}

std::string TakeBrokenDayFile()
{
    // Reading also clears the name, so one report is delivered once and the next call returns an
    // empty string.
    return std::exchange(g_brokenDayFile, std::string());
}

namespace {
// The key's text with its parameter filled in; the English text where the language has none,
// since a broken install may lack its language files too.
std::u16string FilledText(const char* key, const char* english, const std::string& param)
{
    std::u16string text = lang::StrMan::GetTextOrDefault(key, english);
    const std::u16string marker(lang::kParamMarker);
    // Only the first marker is replaced. A text without a marker gets the parameter on a new line,
    // so the file path is shown either way.
    if (const size_t at = text.find(marker); at != std::u16string::npos) {
        text.replace(at, marker.size(), num::ToWString(param));
    } else {
        text += u"\n" + num::ToWString(param);
    }
    return text;
}
} // namespace

std::u16string BrokenDayFileText(const std::string& dataFile)
{
    const ZELApp* app = GetApp();
    // This can run with no application, hence the fixed log name as fallback.
    const std::string log = app ? app->GetLogPath() : std::string("zel.log");
    return FilledText("txt_day_file_broken", "A file this day needs is missing or damaged:\n%PARAM%",
                      ZELApp::DataFileOnDisk(dataFile)) +
           u"\n\n" + FilledText("txt_day_file_broken_log", "The log has the details:\n%PARAM%", log);
}

bool CheatsOn()
{
    GameApp* app = GameApp::GetInstance();
    return app && app->AreCheatsEnabled();
}

ZELConfig* GetConfig()
{
    // The base class owns the instance; this is only a typed view of it, null if the config is of
    // another class.
    return dynamic_cast<ZELConfig*>(&hst::HSTConfig::Instance());
}

ZELGameRMS* GetGameRMS()
{
    ZELApp* application = GetApp();
    return application ? dynamic_cast<ZELGameRMS*>(application->GetGameRMS()) : nullptr;
}

uint32_t RoundUpToPowerOfTwo(uint64_t value)
{
    // The search starts at 2, so 0 and 1 also give 2. An exact power stays as it is: 600 gives
    // 1024, and 1024 gives 1024. Values above 2^31 give 0, which callers treat as failure.
    for (uint32_t n = 1; n <= 31; ++n) {
        const uint64_t power = uint64_t{1} << n;
        if (power >= value) return static_cast<uint32_t>(power);
    }
    return 0;
}

ImageCache* GetImageCache(int32_t width, int32_t height, bool keep)
{
    // Negative sizes count as 0 before the unsigned cast, which would otherwise turn them into
    // huge values. They end up requesting the smallest size, 2.
    const uint32_t targetWidth = RoundUpToPowerOfTwo(width > 0 ? static_cast<uint64_t>(width) : 0);
    const uint32_t targetHeight = RoundUpToPowerOfTwo(height > 0 ? static_cast<uint64_t>(height) : 0);
    if (targetWidth == 0 || targetHeight == 0) return nullptr;
    const auto ask = [&] {
        return gfx::GetImageCache(static_cast<int32_t>(targetWidth), static_cast<int32_t>(targetHeight), 32,
                                  __FILE__, "ZELUtil::GetImageCache", __LINE__);
    };
    ImageCache* image = ask();
    // A failed request is tried once more after cache maintenance; a second failure returns null.
    if (!image) {
        if (Graphics* graphics = Graphics::GetInstance()) graphics->MaintainImageCaches();
        image = ask();
    }
    // Without keep, an image of another size is handed back and requested once more. With keep it
    // is accepted, and the UV scale below makes up for the difference: 600 by 300 in a 1024 by 512
    // image gives about 0.586 on both axes.
    if (image && !keep && (image->GetWidth() != targetWidth || image->GetHeight() != targetHeight)) {
        gfx::ReleaseImageCache(image);
        if (Graphics* graphics = Graphics::GetInstance()) graphics->MaintainImageCaches();
        image = ask();
    }
    // An image with a zero side is returned unscaled, since the scale divides by its size.
    if (!image || image->GetWidth() == 0 || image->GetHeight() == 0) return image;
    // Drawing uses the top-left part that was asked for.
    image->SetUVScale(static_cast<float>(width) / static_cast<float>(image->GetWidth()),
                      static_cast<float>(height) / static_cast<float>(image->GetHeight()));
    return image;
}

ImageCache* GetImageCacheScaled(const math::Vec2& size, bool keep)
{
    // The size is a fraction of the screen, and the pixel result is cut down, not rounded.
    return GetImageCache(static_cast<int32_t>(size.x * static_cast<float>(gfx::GetScreenWidth())),
                         static_cast<int32_t>(size.y * static_cast<float>(gfx::GetScreenHeight())), keep);
}

AlphaMask* GetWidgetImage(const ui::UISprite& sprite, int32_t& width, int32_t& height)
{
    // Cleared first so that a sprite without an image reports 0 by 0. The mask can still be null
    // when the size is valid, if the image has no surface.
    width = 0;
    height = 0;
    const ui::SpriteInstance* instance = sprite.GetInstance();
    Image* image = instance ? instance->image : sprite.GetImage();
    if (!image) return nullptr;
    width = static_cast<int32_t>(image->GetWidth());
    height = static_cast<int32_t>(image->GetHeight());
    // A trimmed sprite-set picture: the trim is not part of what the player sees.
    if (instance) {
        // A trim applies only when it leaves something over: a width of 128 with a trim of 28
        // gives 100, while a trim of 128 or more is ignored.
        if (instance->clipX > 0 && instance->clipX < width) width -= instance->clipX;
        if (instance->clipY > 0 && instance->clipY < height) height -= instance->clipY;
    }
    Surface* surface = image->GetSurface();
    return surface ? surface->GetAlphaMask() : nullptr;
}

AlphaMask* GetNamedWidgetImage(const std::string& spriteName, int32_t& width, int32_t& height)
{
    ui::UISprite sprite;
    sprite.Setup(spriteName, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
    return GetWidgetImage(sprite, width, height);
}

void DestroyWidget(ui::UIWidget* widget)
{
    if (!widget) return;
    ui::UIManager* manager = ui::UIManager::Existing();
    if (!manager) return;
    // A child goes through its parent and a top-level panel through the manager. The direct delete
    // is for a widget that its holder did not recognise, so it is freed once.
    if (ui::UIWidget* parent = widget->GetParent()) {
        if (parent->RemoveChild(widget, true, true)) return;
        delete widget;
        return;
    }
    if (!manager->RemovePanel(widget, true)) delete widget;
}

std::string FormatLevelNumber(int32_t levelId, bool compact)
{
    if (levelId <= kLastMainLevel) {
        // Ids count from 1, so 1 is subtracted before dividing. With ten levels per chapter, id 10
        // would be level 10 of chapter 1 and id 11 level 1 of chapter 2.
        const int32_t chapter = (levelId - 1) / kLevelsPerChapter + 1;
        const int32_t level = (levelId - 1) % kLevelsPerChapter + 1;
        return num::FormatString(compact ? "%d-%d" : "%d - %d", static_cast<int>(chapter), static_cast<int>(level));
    }
    return lang::StrMan::GetTextA("challenge_txt", "Challenge") + " " + std::to_string(levelId - kLastMainLevel);
}

uint16_t* FillQuadIndices(uint16_t* indices, int32_t vertexCount)
{
    if (!indices) return indices;
    // Leftover vertices that do not fill a quad are dropped: 10 vertices give two quads and 12
    // indices. The buffer needs six entries per quad, and vertex numbers must fit in 16 bits.
    const int32_t whole = vertexCount > 0 ? vertexCount - vertexCount % 4 : 0;
    for (int32_t o = 0; o < whole; o += 4) {
        const auto base = static_cast<uint16_t>(o);
        *indices++ = base;
        *indices++ = static_cast<uint16_t>(base + 1);
        *indices++ = static_cast<uint16_t>(base + 2);
        *indices++ = static_cast<uint16_t>(base + 2);
        *indices++ = static_cast<uint16_t>(base + 1);
        *indices++ = static_cast<uint16_t>(base + 3);
    }
    // Points just past the last index written, so the caller can continue from there or work out
    // the count.
    return indices;
}

bool IsRatioOutsideRange(float ratio)
{
    // Both limits count as inside the range.
    return ratio > 1.5f || ratio < 0.7f;
}

} // namespace ZELUtil

// ---- What a screen lets go of when it is left ----

namespace ZELUtil {

namespace {

constexpr uint32_t kDeveloperBits = kReleaseRefresh | kReleaseSpritesA | kReleaseSpritesB;
// The complete set selects the full sprite release in ReleaseScreenResources; part of it does not.
constexpr uint32_t kAllSpriteBits = kReleaseSprites | kDeveloperBits;

void (*g_fadePanelReset)() = nullptr;
void (*g_releaseObserver)(uint32_t) = nullptr;

} // namespace

void SetFadePanelReset(void (*reset)())
{
    g_fadePanelReset = reset;
}

uint32_t EffectiveReleaseFlags(uint32_t flags, bool cheats)
{
    // Without force or cheats the developer bits are dropped, so the full sprite release cannot be
    // reached, and animations stay cached.
    if ((flags & kReleaseForce) != 0 || cheats) return flags;
    return flags & ~(kDeveloperBits | kReleaseVAnims);
}

void SetReleaseObserver(void (*observer)(uint32_t flags))
{
    g_releaseObserver = observer;
}

void ReleaseScreenResources(uint32_t flags)
{
    // The observer sees the flags as requested, before the filter below.
    if (g_releaseObserver) g_releaseObserver(flags);
    flags = EffectiveReleaseFlags(flags, CheatsOn());
    if ((flags & kReleasePopups) != 0) gameflow::UIPopupManager::Instance().CloseAll(false, 0, 0);
    if ((flags & kReleaseFade) != 0 && g_fadePanelReset) g_fadePanelReset();
    if ((flags & kReleaseVAnims) != 0) bones::VAnimCache::Instance().FreeUnused();
    if ((flags & kReleaseImageCache) != 0) {
        if (Graphics* graphics = Graphics::GetInstance()) graphics->MaintainImageCaches();
    }
    if ((flags & kReleaseParticles) != 0) part2d::Part2DCache::Instance().Clear();
    // The full release replaces both the panel refresh and the lighter sprite release, hence the
    // early return.
    if ((flags & kAllSpriteBits) == kAllSpriteBits) {
        ui::SpriteSet::Instance().ReleaseUnused(true);
        return;
    }
    if ((flags & kReleaseRefresh) != 0) RefreshPanels(false);
    if ((flags & kReleaseSprites) != 0) ui::SpriteSet::Instance().ReleaseUnused(false);
}

void RefreshPanels(bool popupsOnly)
{
    ui::UIManager* manager = ui::UIManager::Existing();
    if (!manager) return;
    // A refresh may load panels; walk a copy.
    const std::vector<ui::UIWidget*> panels = manager->GetPanels();
    for (ui::UIWidget* panel : panels) {
        // With popupsOnly, panels the popup manager does not know are left alone.
        if (popupsOnly && !gameflow::UIPopupManager::Instance().FindByPanel(panel)) continue;
        panel->ReloadTextures();
    }
}

void ClosePanels(std::vector<ui::UIWidget*>& panels, bool callClose)
{
    ui::UIManager* manager = ui::UIManager::Existing();
    const bool refresh = callClose || CheatsOn();
    for (ui::UIWidget* panel : panels) {
        if (!panel) continue;
        // The reload has to come before the removal, which may destroy the panel.
        if (refresh) panel->ReloadTextures();
        if (manager) manager->RemovePanel(panel, true);
    }
    // Emptied so that the caller keeps no pointers to removed panels.
    panels.clear();
}

void ReloadWidgetSprites(ui::UIWidget* widget, bool reload)
{
    if (!widget) return;
    // A hidden child is skipped and the walk does not go below it, but a hidden widget without a
    // parent is still processed.
    if (!widget->IsVisible() && widget->GetParent()) return;
    if (reload) {
        widget->OnReloadResources();
        return;
    }
    // Sprites without an image name have nothing to load.
    for (int32_t i = 0; i < ui::UIWidget::kSpriteCount; ++i) {
        ui::UISprite& sprite = widget->GetSprite(i);
        if (!sprite.GetImageName().empty()) sprite.Load(0.0f);
    }
    std::vector<ui::UIWidget*> children;
    widget->CollectChildren(children, false);
    for (ui::UIWidget* child : children) ReloadWidgetSprites(child, false);
}

void ReloadPopupSprites(const hst::HSTPopup* popup, bool reload)
{
    if (!popup) return;
    const std::string name = popup->GetPanelName();
    if (name.empty()) return;
    ui::UIWidget* panel = ui::UIManager::Instance().FindPanel(name);
    // A panel that is not loaded yet is obtained through the popup manager. If that fails too, the
    // null panel is ignored by ReloadWidgetSprites.
    if (!panel) {
        gameflow::UIPopup* made = gameflow::UIPopupManager::Instance().GetPopup(name, false, false);
        panel = made ? made->GetPanel() : nullptr;
    }
    ReloadWidgetSprites(panel, reload);
}

void InitUIFlags()
{
    ui::SpriteSet::Instance().SetLazy(true);
}

} // namespace ZELUtil
