// Panel files: loading a `.ui` file once, failures remembered, variants per screen shape, the
// tips panel, the factory and the asset-size correction.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "support/null_window_handler.h"
#include "support/test_support.h"
#include "ui/panel_env.h"
#include "ui/ui_manager.h"
#include "ui/ui_panel_files.h"
#include "ui/ui_widget.h"

using testsupport::ScopedLogCapture;
using ui::UIManager;
using ui::UIWidget;

namespace {

using PanelFilesTest = PanelDataTest;

constexpr const char* kMenu = R"(
System = { AssetWidth = 0, AssetHeight = 0 }
Panel = {
    Name = "menu",
    Children = {
        { Name = "Play", Pos = {0.1, 0.1}, Size = {0.2, 0.1} },
        { Name = "Quit", Pos = {0.1, 0.3}, Size = {0.2, 0.1} },
    },
}
)";

// A new panel is fitted to the usable screen as it loads, and the manager says so once; a panel
// found again is neither fitted nor announced.
TEST_F(PanelFilesTest, ALoadedPanelIsFittedAndTheRescaleEventFiresOnce)
{
    testsupport::NullWindowHandler window;
    int fired = 0;
    manager.GetRescaleEvent().AddListener(&fired, [](UIManager*, void* count, uint32_t) { ++*static_cast<int*>(count); });
    struct Unlisten {
        UIManager& m;
        int* key;
        ~Unlisten() { m.GetRescaleEvent().RemoveListener(key); }
    } unlisten{manager, &fired};

    Write("ui/cover.ui", R"(Panel = { Name = "cover", Pos = { 0.2, 0.3 }, Size = { 0.3, 0.2 },
        SnapToHorz = "fill", SnapToVert = "fill" })");
    UIWidget* panel = manager.AddPanel("ui/cover.ui");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(panel->GetScreenPosition().x, 0.0f, 1e-6f);
    EXPECT_NEAR(panel->GetScreenPosition().y, 0.0f, 1e-6f);
    EXPECT_NEAR(panel->GetSize().x, 1.0f, 1e-6f);
    EXPECT_NEAR(panel->GetSize().y, 1.0f, 1e-6f);

    panel->SetSize({0.5f, 0.5f});
    EXPECT_EQ(manager.AddPanel("ui/cover.ui"), panel);
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(panel->GetSize().x, 0.5f, 1e-6f);
}

TEST_F(PanelFilesTest, AFileIsBuiltOnceAndFoundAgain)
{
    ScopedLogCapture log;
    Write("ui/menu.ui", kMenu);
    UIWidget* first = manager.AddPanel("ui/menu.ui");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "menu");
    EXPECT_EQ(first->GetSourceFile(), "ui/menu.ui");
    EXPECT_TRUE(first->IsPanelRoot());
    EXPECT_NE(first->FindChild("quit"), nullptr);
    EXPECT_TRUE(log.Contains("UI panel menu loaded from file ui/menu.ui"));

    // The second run of the file changes nothing, even when the file changed meanwhile.
    Write("ui/menu.ui", "Panel = { Name = \"menu\", Children = { { Name = \"Extra\" } } }");
    EXPECT_EQ(manager.AddPanel("ui/menu.ui"), first);
    EXPECT_EQ(first->FindChild("Extra"), nullptr);

    // Another file whose panel has the same name gives the first file's panel.
    Write("ui/other.ui", "Panel = { Name = \"MENU\" }");
    EXPECT_EQ(manager.AddPanel("ui/other.ui"), first);
    EXPECT_EQ(manager.GetPanels().size(), 1u);
}

TEST_F(PanelFilesTest, AFileThatFailsIsNeverReadAgain)
{
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* logged;
    };
    const Case cases[] = {
        {"ui/missing.ui", nullptr, "Unable to load UI panel ui/missing.ui!"},
        {"ui/syntax.ui", "Panel = { Name = ", "Unable to load UI panel ui/syntax.ui!"},
        {"ui/nopanel.ui", "System = { AssetWidth = 800 }", "Unable to load UI panel ui/nopanel.ui!"},
        {"ui/notatable.ui", "Panel = \"menu\"", "Unable to load UI panel ui/notatable.ui!"},
        {"ui/runaway.ui", "Panel = { Name = \"x\" } while true do end", "Unable to load UI panel ui/runaway.ui!"},
        {"ui/bomb.ui", "Panel = {} local s = \"x\" for i = 1, 27 do s = s .. s end",
         "Unable to load UI panel ui/bomb.ui!"},
        // Panel files are plain data: no standard library is there to call.
        {"ui/library.ui", "Panel = { Name = string.format(\"x%d\", 1) }", "Unable to load UI panel ui/library.ui!"},
    };
    script::ScriptHelper::SetInstructionLimit(200000);
    script::ScriptHelper::SetMemoryLimit(4u * 1024u * 1024u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLogCapture log;
        if (c.text) Write(c.name, c.text);
        EXPECT_EQ(manager.AddPanel(c.name), nullptr);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_TRUE(manager.IsInvalidPanel(c.name));

        // Repaired, the file is still refused, at once and without a word; any case of the name.
        Write(c.name, "Panel = { Name = \"fixed\" }");
        log.Clear();
        EXPECT_EQ(manager.AddPanel(c.name), nullptr);
        EXPECT_EQ(manager.AddPanel(num::ToUpperCopy(c.name)), nullptr);
        EXPECT_EQ(log.Text(), "");
    }
    EXPECT_TRUE(manager.GetPanels().empty());
}

TEST_F(PanelFilesTest, AnEmptyNameIsRefusedAfterTheLoadingCallback)
{
    int calls = 0;
    manager.SetLoadingCallback([](void* user) { ++*static_cast<int*>(user); }, &calls);
    ScopedLogCapture log;
    EXPECT_EQ(manager.AddPanel(""), nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains("Unable to load empty UI file!"));
    EXPECT_FALSE(manager.IsInvalidPanel(""));
    manager.SetLoadingCallback(nullptr, nullptr);
}

TEST_F(PanelFilesTest, VariantNames)
{
    struct Case {
        const char* path;
        const char* word;
        const char* expected;
    };
    const Case cases[] = {
        {"ui/main_menu.ui", "tablet", "ui/main_menu_tablet.ui"},
        {"UI/Main.UI", "tablet", "UI/Main_tablet.ui"},  // the extension is lower-cased
        {"a/b/c.panel.ui", "phone", "a/b/c.panel_phone.ui"},
        {"menu.ui", "tablet", "menu_tablet.ui"},        // no folder: no "./" in front
        {"ui/noext", "tablet", "ui/noext_tablet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ui::MakePanelVariantName(c.path, c.word), c.expected);
    }
}

TEST_F(PanelFilesTest, VariantsResolveInOrder)
{
    Write("ui/menu_tablet.ui", "");
    Write("ui/menu_wide.ui", "");
    std::string path = "ui/menu.ui";
    EXPECT_FALSE(manager.ResolveVariantFile(path));  // no variant words
    manager.AddPanelVariant("");                     // never added
    EXPECT_TRUE(manager.GetPanelVariants().empty());
    manager.AddPanelVariant("phone");
    EXPECT_FALSE(manager.ResolveVariantFile(path));
    EXPECT_EQ(path, "ui/menu.ui");
    manager.AddPanelVariant("tablet");
    manager.AddPanelVariant("wide");
    EXPECT_TRUE(manager.ResolveVariantFile(path));
    EXPECT_EQ(path, "ui/menu_tablet.ui");
    manager.ClearPanelVariants();
    EXPECT_TRUE(manager.GetPanelVariants().empty());
}

TEST_F(PanelFilesTest, ATabletVariantStandsInForTheRequestedFile)
{
    Write("ui/main_menu.ui", "Panel = { Name = \"main_menu\", Children = { { Name = \"Desktop\" } } }");
    Write("ui/main_menu_tablet.ui", "Panel = { Name = \"whatever\", Children = { { Name = \"Tablet\" } } }");
    manager.AddPanelVariant("tablet");
    ScopedLogCapture log;
    UIWidget* panel = manager.AddPanel("ui/main_menu.ui");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), "main_menu");
    EXPECT_EQ(panel->GetSourceFile(), "ui/main_menu_tablet.ui");
    EXPECT_NE(panel->FindChild("Tablet"), nullptr);
    EXPECT_EQ(panel->FindChild("Desktop"), nullptr);
    EXPECT_TRUE(log.Contains("Loaded OS or platform-specific panel for ui/main_menu.ui"));
    EXPECT_EQ(manager.AddPanel("ui/main_menu.ui"), panel);
    EXPECT_EQ(manager.GetPanels().size(), 1u);

    // A file without a variant is read itself, and the variant it lacks is no script fault in
    // the log (at 1366x768 every panel of a day asked for its "_wide" file and said so).
    Write("ui/settings.ui", "Panel = { Name = \"settings\" }");
    log.Clear();
    UIWidget* settings = manager.AddPanel("ui/settings.ui");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetSourceFile(), "ui/settings.ui");
    EXPECT_FALSE(log.Contains("Unable to load script file")) << log.Text();
}

TEST_F(PanelFilesTest, AVariantThatBreaksOffLeavesNothingBehind)
{
    // The variant sets its tables, then fails; the requested file itself has no panel.
    Write("ui/half_tablet.ui", "Panel = { Name = \"half\" } error(\"broken\")");
    Write("ui/half.ui", "System = { AssetWidth = 800, AssetHeight = 600 }");
    manager.AddPanelVariant("tablet");
    ScopedLogCapture log;
    EXPECT_EQ(manager.AddPanel("ui/half.ui"), nullptr);
    EXPECT_TRUE(log.Contains("Unable to load UI panel ui/half.ui!"));
    EXPECT_TRUE(manager.IsInvalidPanel("ui/half.ui"));
    EXPECT_TRUE(manager.GetPanels().empty());
}

TEST_F(PanelFilesTest, TheTipsPanelStaysOutOfTheList)
{
    Write("ui/tips.ui", R"(Panel = { Name = "_TipsPanel", Children = { { Name = "TipA" }, { Name = "TipB" } } })");
    ScopedLogCapture log;
    EXPECT_EQ(manager.AddPanel("ui/tips.ui"), nullptr);
    UIWidget* tips = manager.GetTipsPanel();
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(log.Contains("TIPS panel loaded from file ui/tips.ui"));
    EXPECT_TRUE(manager.GetPanels().empty());
    EXPECT_TRUE(tips->IsVisible());
    for (const char* name : {"TipA", "TipB"}) {
        ASSERT_NE(tips->FindChild(name), nullptr);
        EXPECT_FALSE(tips->FindChild(name)->IsVisible());
    }
    EXPECT_FALSE(manager.IsInvalidPanel("ui/tips.ui"));

    // A second tips file replaces the first.
    Write("ui/tips2.ui", R"(Panel = { Name = "_TipsPanel", Children = { { Name = "TipC" } } })");
    EXPECT_EQ(manager.AddPanel("ui/tips2.ui"), nullptr);
    ASSERT_NE(manager.GetTipsPanel(), nullptr);
    EXPECT_NE(manager.GetTipsPanel()->FindChild("TipC"), nullptr);
    EXPECT_EQ(manager.GetTipsPanel()->FindChild("TipA"), nullptr);

    // The name is compared with its case: this is an ordinary panel.
    Write("ui/lower.ui", R"(Panel = { Name = "_tipspanel" })");
    EXPECT_NE(manager.AddPanel("ui/lower.ui"), nullptr);
    EXPECT_EQ(manager.GetPanels().size(), 1u);
}

TEST_F(PanelFilesTest, EveryTypeWordGivesAWidgetForNow)
{
    for (const char* word : {"Widget", "flash", "partsys", "sliderr", ""}) {
        SCOPED_TRACE(word);
        UIWidget parent(nullptr, "parent");
        UIWidget* widget = manager.CreateWidgetOfType(&parent, word);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->GetParent(), &parent);
        EXPECT_EQ(widget->GetKind(), UIWidget::KIND_WIDGET);
        delete widget;
    }
    EXPECT_EQ(manager.CreateWidgetFromTable(nullptr, script::LuaObject()), nullptr);
    // A registered word in any case gives its class.
    UIWidget parent(nullptr, "parent");
    std::unique_ptr<UIWidget> banner(manager.CreateWidgetOfType(&parent, "Banner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->GetKind(), UIWidget::KIND_BANNER);
}

TEST_F(PanelFilesTest, ACreatorIsAskedBeforeTheFactory)
{
    struct Seen {
        std::vector<std::string> words;
    } seen;
    Write("ui/custom.ui", R"(Panel = { Name = "custom", Type = "Special", Children = { { Name = "Child" } } })");
    auto creator = [](UIWidget* parent, const std::string& word, void* user) -> UIWidget* {
        static_cast<Seen*>(user)->words.push_back(word);
        if (word != "Special") return nullptr;  // the factory builds the rest
        auto* widget = new UIWidget(parent, "");
        widget->SetKind(UIWidget::KIND_PANEL);
        return widget;
    };
    UIWidget* panel = manager.AddPanelEx("ui/custom.ui", creator, &seen);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetKind(), UIWidget::KIND_PANEL);
    ASSERT_NE(panel->FindChild("Child"), nullptr);
    EXPECT_EQ(seen.words, (std::vector<std::string>{"Special", "Widget"}));

    // The creator belongs to that call only.
    Write("ui/plain.ui", R"(Panel = { Name = "plain", Type = "Special" })");
    UIWidget* plain = manager.AddPanel("ui/plain.ui");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetKind(), UIWidget::KIND_WIDGET);
}

TEST_F(PanelFilesTest, SelfReferringAndSharedTablesAreCutOff)
{
    struct Case {
        const char* name;
        const char* text;
        // The limit that stops the file first.
        const char* logged;
    };
    const Case cases[] = {
        // A table that is its own child.
        {"ui/cycle.ui", "Panel = { Name = \"cycle\" } Panel.Children = { Panel }", "the rest is left out"},
        // One child table shared at every level: 2^40 widgets if nothing stopped it.
        {"ui/shared.ui", "local t = { Name = \"leaf\" } for i = 1, 40 do t = { Children = { t, t } } end "
                         "t.Name = \"shared\" Panel = t",
         "widgets; the rest are refused"},
        // A chain far deeper than any real panel.
        {"ui/deep.ui", "local t = { Name = \"leaf\" } for i = 1, 5000 do t = { Children = { t } } end "
                       "t.Name = \"deep\" Panel = t",
         "the rest is left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLogCapture log;
        Write(c.name, c.text);
        UIWidget* panel = manager.AddPanel(c.name);
        ASSERT_NE(panel, nullptr);
        std::vector<UIWidget*> all;
        panel->CollectChildren(all, true);
        EXPECT_LE(all.size(), 20000u);
        EXPECT_TRUE(log.Contains(c.logged));
        manager.RemovePanel(panel, true);
    }
}

TEST_F(PanelFilesTest, AssetSizeCorrection)
{
    struct Case {
        uint32_t screenWidth, screenHeight;
        int32_t assetWidth, assetHeight;
        float x, width, fontScale;  // of a widget at x 0.1, width 0.2, font scale 1
    };
    const float w1366 = 1366.0f * 768.0f / 768.0f;  // the asset width seen at the screen's height
    const float m1024 = w1366 / 1024.0f;
    const Case cases[] = {
        {1024, 768, 1024, 768, 0.1f, 0.2f, 1.0f},                                                 // equal: untouched
        {1024, 768, 1366, 768, m1024 * 0.1f + (1024.0f - w1366) / 2.0f / 1024.0f, m1024 * 0.2f, 1.0f},  // refit only
        {1920, 1080, 1366, 768, 0.1f, 0.2f, 1920.0f / 1366.0f},  // aspects 1.7786 and 1.7778: fonts only
        {1024, 768, 800, 600, 0.1f, 0.2f, 1.28f},                // same aspect, both smaller
        {768, 1024, 600, 800, 0.1f, 0.2f, 1.28f},                // portrait on portrait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight) + " from " +
                     std::to_string(c.assetWidth) + "x" + std::to_string(c.assetHeight));
        gfx::SetScreenSize(c.screenWidth, c.screenHeight);
        UIWidget panel(nullptr, "panel");
        auto* child = new UIWidget(&panel, "child");
        ASSERT_TRUE(panel.AddChild(child));
        child->SetPosition(math::Vec2(0.1f, 0.5f));
        child->SetSize(math::Vec2(0.2f, 0.1f));
        child->SetFontScale(1.0f);
        manager.ScalePanelToAssetSize(&panel, c.assetWidth, c.assetHeight);
        EXPECT_NEAR(child->GetScreenPosition().x, c.x, 1e-5f);
        EXPECT_NEAR(child->GetSize().x, c.width, 1e-5f);
        EXPECT_NEAR(child->GetScreenPosition().y, 0.5f, 1e-6f);
        EXPECT_NEAR(child->GetSize().y, 0.1f, 1e-6f);
        EXPECT_NEAR(child->GetFontScale(), c.fontScale, 1e-4f);
        // The panel itself is never touched.
        EXPECT_EQ(panel.GetScreenPosition().x, 0.0f);
    }
}

TEST_F(PanelFilesTest, ALoadedPanelIsCorrectedForItsAssetSize)
{
    gfx::SetScreenSize(1920, 1080);
    Write("ui/scaled.ui", R"(
System = { AssetWidth = 1366, AssetHeight = 768 }
Panel = { Name = "scaled", Children = { { Name = "Label", Pos = {0.1, 0.1}, Size = {0.2, 0.1} } } })");
    UIWidget* panel = manager.AddPanel("ui/scaled.ui");
    ASSERT_NE(panel, nullptr);
    UIWidget* label = panel->FindChild("Label");
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(label->GetFontScale(), 1.4056f, 1e-4f);
    EXPECT_NEAR(label->GetScreenPosition().x, 0.1f, 1e-6f);
}

} // namespace
