// Panel files: running a `.ui` file, building its widget tree through the factory, the
// variants per screen shape, the tips panel and the memory of files that failed.
#include "ui/ui_panel_files.h"

#include <memory>
#include <new>
#include <vector>

#include "app/game_application.h"
#include "core/file_io.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "ui/ui_game_link.h"
#include "ui/ui_widget_classes.h"
#include "ui/ui_manager.h"
#include "ui/ui_version_replacer.h"
#include "ui/ui_widget.h"

namespace ui {

namespace {

// The creator handed to the AddPanelEx call under way (main thread only); asked before the
// built-in factory for every widget of that file.
struct PanelCreatorScope {
    UIManager::WidgetCreator creator = nullptr;
    void* user = nullptr;
};
PanelCreatorScope g_panelCreator;

class ScopedPanelCreator {
public:
    ScopedPanelCreator(UIManager::WidgetCreator creator, void* user) : saved_(g_panelCreator)
    {
        g_panelCreator.creator = creator;
        g_panelCreator.user = user;
    }
    ~ScopedPanelCreator() { g_panelCreator = saved_; }
    ScopedPanelCreator(const ScopedPanelCreator&) = delete;
    ScopedPanelCreator& operator=(const ScopedPanelCreator&) = delete;

private:
    PanelCreatorScope saved_;
};

// A `.ui` file can make its tables refer to themselves or share one child table many times;
// the tree built from them is cut at these limits (per outermost build) instead of recursing
// without end or growing without bound.
constexpr int kMaxWidgetDepth = 64;
constexpr int kMaxWidgetsPerBuild = 20000;
int g_buildDepth = 0;
int g_buildCount = 0;
bool g_buildLimitLogged = false;

class WidgetBuildDepth {
public:
    WidgetBuildDepth()
    {
        if (g_buildDepth == 0) {
            g_buildCount = 0;
            g_buildLimitLogged = false;
        }
        ++g_buildDepth;
    }
    ~WidgetBuildDepth() { --g_buildDepth; }
    WidgetBuildDepth(const WidgetBuildDepth&) = delete;
    WidgetBuildDepth& operator=(const WidgetBuildDepth&) = delete;
};

// Aspect ratios closer than this keep a panel's horizontal layout.
constexpr float kPanelAspectTolerance = 0.05f;

} // namespace

std::string MakePanelVariantName(const std::string& path, const std::string& word)
{
    // A path without folder gives a plain name (not "./" + "/" + name).
    const size_t slash = path.find_last_of("/\\");
    std::string name;
    if (slash != std::string::npos) name = util::GetFolder(path) + "/";
    name += util::GetBaseName(path) + "_" + word;
    const std::string fileName = util::GetFileName(path);
    const size_t dot = fileName.rfind('.');
    if (dot != std::string::npos) name += "." + num::ToLowerCopy(fileName.substr(dot + 1));
    return name;
}

// ---- Variants ---------------------------------------------------------------------------------

void UIManager::ClearPanelVariants() { panelVariants_.clear(); }

void UIManager::AddPanelVariant(const std::string& word)
{
    if (!word.empty()) panelVariants_.push_back(word);
}

bool UIManager::ResolveVariantFile(std::string& path) const
{
    vfs::VFS& files = vfs::VFS::GetInstance();
    for (const std::string& word : panelVariants_) {
        const std::string candidate = MakePanelVariantName(path, word);
        if (files.FileExists(candidate)) {
            path = candidate;
            return true;
        }
    }
    return false;
}

// ---- Factory ----------------------------------------------------------------------------------

UIWidget* UIManager::CreateWidgetOfType(UIWidget* parent, const std::string& typeWord)
{
    // The type word is compared lower-cased with the words of the widget classes; a word
    // without a class of its own, known or not, gives a plain widget of kind 0.
    if (WidgetMaker maker = FindWidgetMaker(typeWord)) return maker(parent);
    return new UIWidget(parent, std::string());
}

UIWidget* UIManager::CreateWidgetFromTable(UIWidget* parent, const script::LuaObject& table)
{
    if (!table.IsTable()) return nullptr;
    WidgetBuildDepth depth;
    if (g_buildDepth > kMaxWidgetDepth || g_buildCount >= kMaxWidgetsPerBuild) {
        if (!g_buildLimitLogged) {
            LOG_MSG(MSG_ERROR) << "UI widget tree is nested deeper than " << kMaxWidgetDepth << " or holds more than "
                               << kMaxWidgetsPerBuild << " widgets; the rest is left out";
            g_buildLimitLogged = true;
        }
        return nullptr;
    }
    ++g_buildCount;
    const std::string type = script::ScriptHelper::GetTableString(table, "Type", "Widget");
    std::unique_ptr<UIWidget> widget;
    if (g_panelCreator.creator) widget.reset(g_panelCreator.creator(parent, type, g_panelCreator.user));
    if (!widget) widget.reset(CreateWidgetOfType(parent, type));
    if (!widget->Load(table)) return nullptr;
    return widget.release();
}

// ---- Loading ----------------------------------------------------------------------------------

UIWidget* UIManager::AddPanel(const std::string& fileName) { return AddPanelEx(fileName); }

UIWidget* UIManager::AddPanelEx(const std::string& fileName, WidgetCreator creator, void* user)
{
    try {
        return LoadPanelFile(fileName, creator, user);
    } catch (const std::bad_alloc&) {
        // The widgets built so far are freed with their tree; the game goes on without the panel.
        LOG_MSG(MSG_ERROR) << "Out of memory loading UI panel " << fileName << "; the panel is refused";
        return nullptr;
    }
}

UIWidget* UIManager::LoadPanelFile(const std::string& fileName, WidgetCreator creator, void* user)
{
    CallLoadingCallback();
    if (fileName.empty()) {
        LOG_MSG(MSG_ERROR) << "Unable to load empty UI file!";
        return nullptr;
    }
    if (invalidPanels_.Contains(fileName)) return nullptr;
    auto markInvalid = [this, &fileName] {
        auto* entry = new InvalidPanel{fileName};
        if (!invalidPanels_.Add(fileName, entry)) delete entry;
    };

    const UIWidget::LoadScope loadScope(fileName);
    auto state = std::make_unique<script::ScopedState>();
    lua_State* L = state->Get();
    if (!L) {
        LOG_MSG(MSG_ERROR) << "Unable to load UI panel " << fileName << "!";
        return nullptr;
    }

    // A variant for the screen's shape goes first; its panel is named after the requested file.
    std::string usedFile;
    bool ranVariant = false;
    vfs::VFS& files = vfs::VFS::GetInstance();
    for (const std::string& word : panelVariants_) {
        const std::string candidate = MakePanelVariantName(fileName, word);
        // Most panels have no variant: a missing one is the normal case, not a script fault to
        // log on every panel of every day. The script loader reads the name lower-cased.
        if (!files.FileExists(candidate) && !files.FileExists(num::ToLowerCopy(candidate))) continue;
        if (script::ScriptHelper::DoFile(L, candidate)) {
            LOG_MSG(MSG_COMMENT) << "Loaded OS or platform-specific panel for " << fileName;
            usedFile = candidate;
            ranVariant = true;
            break;
        }
        // A variant that broke off half-way leaves none of its tables to the next file.
        state = std::make_unique<script::ScopedState>();
        L = state->Get();
        if (!L) {
            LOG_MSG(MSG_ERROR) << "Unable to load UI panel " << fileName << "!";
            return nullptr;
        }
    }
    if (!ranVariant) {
        if (!script::ScriptHelper::DoFile(L, fileName)) {
            LOG_MSG(MSG_ERROR) << "Unable to load UI panel " << fileName << "!";
            markInvalid();
            return nullptr;
        }
        usedFile = fileName;
    }

    const script::LuaObject system = script::ScriptHelper::GetGlobal(L, "System");
    const int32_t assetWidth = script::ScriptHelper::GetTableInt(system, "AssetWidth", 0);
    const int32_t assetHeight = script::ScriptHelper::GetTableInt(system, "AssetHeight", 0);

    const script::LuaObject panelTable = script::ScriptHelper::GetGlobal(L, "Panel");
    if (!panelTable.IsTable()) {
        LOG_MSG(MSG_ERROR) << "Unable to load UI panel " << fileName << "!";
        markInvalid();
        return nullptr;
    }
    const std::string panelName = script::ScriptHelper::GetTableString(panelTable, "Name", "");

    ScopedPanelCreator creatorScope(creator, user);

    if (panelName == kTipsPanelName) {
        // Built before the old one goes, so a reference into the old tree is dropped through
        // the destroyed notification, not left behind.
        UIWidget* tips = CreateWidgetFromTable(nullptr, panelTable);
        if (tipsPanel_) {
            UIWidget* old = tipsPanel_;
            tipsPanel_ = nullptr;
            currentTip_ = nullptr;
            delete old;
        }
        tipsPanel_ = tips;
        if (tips) {
            tips->SetSourceFile(usedFile);
            LOG_MSG(MSG_LOAD) << "TIPS panel loaded from file " << fileName;
            std::vector<UIWidget*> children;
            tips->CollectChildren(children, false);
            for (UIWidget* child : children) child->SetVisible(false);
        }
        return nullptr;
    }

    const std::string searchName = ranVariant ? util::GetBaseName(fileName) : panelName;
    if (UIWidget* existing = FindPanel(searchName)) return existing;

    UIWidget* panel = CreateWidgetFromTable(nullptr, panelTable);
    if (!panel) return nullptr;
    if (ranVariant) panel->Rename(searchName);
    panel->SetPanelRoot(true);
    AddLoadedPanel(panel);
    panel->OnLoaded();
    LOG_MSG(MSG_LOAD) << "UI panel " << panel->GetName() << " loaded from file " << fileName;
    panel->SetSourceFile(usedFile);
    if (assetWidth != 0 && assetHeight != 0) ScalePanelToAssetSize(panel, assetWidth, assetHeight);
    RescalePanels(false, panel, false, true);
    // The engine's application gives every loaded panel the edition replacements; an
    // application may decline them (the game does).
    GameApp* application = GameApp::GetInstance();
    if (!application || application->AppliesEditionReplacements()) {
        UIVersionReplacer::GetInstance().ProcessUIPanel(panel);
    }
    UIGameLink::Instance().OnPanelLoaded(panel);
    return panel;
}

// ---- Asset size -------------------------------------------------------------------------------

void UIManager::ScalePanelToAssetSize(UIWidget* panel, int32_t assetWidth, int32_t assetHeight)
{
    if (!panel || assetWidth <= 0 || assetHeight <= 0) return;
    const uint32_t screenWidth = gfx::GetScreenWidth();
    const uint32_t screenHeight = gfx::GetScreenHeight();
    const auto aw = static_cast<uint32_t>(assetWidth);
    const auto ah = static_cast<uint32_t>(assetHeight);
    if (aw == screenWidth && ah == screenHeight) return;

    float fontFactor = 0.0f;
    if (ah < screenHeight) {
        fontFactor = static_cast<float>(screenHeight) / static_cast<float>(ah);
        const bool sameOrientation = (ah < aw) == (screenHeight < screenWidth);
        if (aw < screenWidth && sameOrientation) {
            const float across = static_cast<float>(screenWidth) / static_cast<float>(aw);
            if (across < fontFactor) fontFactor = across;
        }
    }

    std::vector<UIWidget*> widgets;
    panel->CollectChildren(widgets, true);
    struct Place {
        UIWidget* widget;
        math::Vec2 position;
        math::Vec2 size;
    };
    std::vector<Place> places;
    places.reserve(widgets.size());
    for (UIWidget* w : widgets) places.push_back({w, w->GetScreenPosition(), w->GetSize()});

    for (Place& p : places) {
        const bool refitted =
            gfx::AspectFitQuad(aw, ah, screenWidth, screenHeight, p.position, p.size, kPanelAspectTolerance);
        if (refitted) {
            p.widget->SetScreenPosition(p.position);
            p.widget->SetSize(p.size);
        }
        if (fontFactor > 0.0f) p.widget->SetFontScale(p.widget->GetFontScale() * fontFactor);
        if (refitted || fontFactor > 0.0f) p.widget->StoreLayout();
        // A multi-line text broke its lines while loading, for the width in the file: break
        // them again for the refitted width, or they run over their neighbours.
        if (refitted && p.widget->GetKind() == UIWidget::KIND_MULTILINE) p.widget->RefreshText();
    }
}

} // namespace ui
