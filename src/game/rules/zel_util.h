// Free helpers the game's screens, mini-games and HUD share: the process-wide objects, render
// targets sized in powers of two, the hit mask behind a UI sprite, safe widget removal, the
// display text of a level number, quad index lists and the aspect-ratio test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math_vector.h"

class AlphaMask;
class ImageCache;
class ZELApp;
class ZELConfig;
class ZELGameRMS;

namespace hst {
class HSTPopup;
}

namespace ui {
class UISprite;
class UIWidget;
}

namespace ZELUtil {

// Main levels count from 1 to 60, ten to a chapter; challenge levels follow.
inline constexpr int32_t kLevelsPerChapter = 10;
inline constexpr int32_t kLastMainLevel = 60;

// Null outside the application's lifetime.
ZELApp* GetApp();
// Whether the running application has its developer cheats on; false without one.
bool CheatsOn();
// The installed framework configuration when it is the game's; null otherwise.
ZELConfig* GetConfig();
// The application's save store; null without an application.
ZELGameRMS* GetGameRMS();

// The smallest power of two from 2 to 2^31 that is at least the value; 0 above 2^31.
uint32_t RoundUpToPowerOfTwo(uint64_t value);

// A 32-bit render target of at least width x height (each side rounded up to a power of two),
// with the used-area factors (request over target size) stored in it; null when the pool has
// none. A target of another size is given back and asked for again unless keep is set.
ImageCache* GetImageCache(int32_t width, int32_t height, bool keep);
// The same for a size in fractions of the screen.
ImageCache* GetImageCacheScaled(const math::Vec2& size, bool keep);

// The hit mask of the image behind the sprite, and its size in picture pixels (trim taken off);
// null and 0 x 0 without an image. The caller gives the mask back through
// AlphaMaskCache::ReleaseMask.
AlphaMask* GetWidgetImage(const ui::UISprite& sprite, int32_t& width, int32_t& height);
// The same for a sprite made from that name for the call.
AlphaMask* GetNamedWidgetImage(const std::string& spriteName, int32_t& width, int32_t& height);

// Takes the widget out of its parent or the panel list and deletes it; nothing for null or
// once the UI manager is gone.
void DestroyWidget(ui::UIWidget* widget);

// "chapter-level" (compact) or "chapter - level" for a main level; the localised challenge
// word and the challenge's number above.
std::string FormatLevelNumber(int32_t levelId, bool compact);

// Two triangles (o, o+1, o+2) and (o+2, o+1, o+3) for each whole group of four vertices;
// answers the position after the last index written.
uint16_t* FillQuadIndices(uint16_t* indices, int32_t vertexCount);

// A day that could not start leaves the data file it could not read here; the map names it
// once it is up. Take gives the file (empty when none) and forgets it.
void ReportBrokenDayFile(const std::string& dataFile);
std::string TakeBrokenDayFile();
// The notice for such a file: the file on disk and the log to look in.
std::u16string BrokenDayFileText(const std::string& dataFile);

// Above 1.5 or below 0.7 (the limits themselves are inside).
bool IsRatioOutsideRange(float ratio);

// ---- What a screen lets go of when it is left ----
// Bits of ReleaseScreenResources; the three marked "developer" work only with kReleaseForce or
// cheats on.
inline constexpr uint32_t kReleasePopups = 0x1;
inline constexpr uint32_t kReleaseFade = 0x2;
inline constexpr uint32_t kReleaseVAnims = 0x4;  // developer
inline constexpr uint32_t kReleaseImageCache = 0x8;
inline constexpr uint32_t kReleaseParticles = 0x10;
inline constexpr uint32_t kReleaseSprites = 0x100;
inline constexpr uint32_t kReleaseRefresh = 0x200;  // developer
inline constexpr uint32_t kReleaseSpritesA = 0x400;  // developer
inline constexpr uint32_t kReleaseSpritesB = 0x800;  // developer
inline constexpr uint32_t kReleaseForce = 0x8000;
// What every game state passes as it is left; the loading state keeps the popups open.
inline constexpr uint32_t kReleaseOnExit = 0xF1F;
inline constexpr uint32_t kReleaseOnLoadingExit = 0xF1E;

// The bits whose effect ReleaseScreenResources takes, once the developer bits are cleared
// unless forced or cheats are on.
uint32_t EffectiveReleaseFlags(uint32_t flags, bool cheats);
// The fade panel's reset that kReleaseFade runs, installed by the fade panel's owner; none
// until then.
void SetFadePanelReset(void (*reset)());
// Closes popups, resets the fade panel, frees caches and sprite images by the bits above.
void ReleaseScreenResources(uint32_t flags);
// Tests: sees every mask passed to ReleaseScreenResources, as passed (null stops it).
void SetReleaseObserver(void (*observer)(uint32_t flags));
// Every panel of the UI manager (only those of open popups when popupsOnly) reloads its
// textures.
void RefreshPanels(bool popupsOnly);
// Each panel of the list (its textures reloaded first with callClose or cheats on) leaves the
// UI manager and is deleted; the list ends empty.
void ClosePanels(std::vector<ui::UIWidget*>& panels, bool callClose);
// The widget's named sprites load again, then its children's; a hidden widget inside a panel
// is left (with its children) for when it shows. With reload the widget reloads its
// resources instead.
void ReloadWidgetSprites(ui::UIWidget* widget, bool reload = false);
// The same for a popup's panel; a panel the UI manager does not hold is looked for among the
// popup manager's popups.
void ReloadPopupSprites(const hst::HSTPopup* popup, bool reload = false);
// Start-up: the global sprite set loads images only when a sprite is drawn.
void InitUIFlags();

} // namespace ZELUtil
