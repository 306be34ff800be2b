// Panel widgets: showing and hiding at once without a UI animation, intro and exit played from a
// recording entry cache (visibility at the end, requests ignored meanwhile, the background's
// alpha, the animation given back, also by the destructor), children-only drawing, .ui keys,
// clones and the factory word.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cutscene/ui_cutscene.h"
#include "cutscene/vfx_entry_cache.h"
#include "ui/ui_panel_widget.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using math::Vec2;
using ui::UIPanelWidget;
using ui::UIWidget;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

// Eight frames of 0.125 s: one second, exact in floats.
class PanelFakeAnim : public cutscene::UICutscene {
public:
    // Eight frames times 0.125 s is 1.0 s. Run() steps 0.25 s, two frames at a time, so four
    // updates land exactly on the end with no rounding.
    PanelFakeAnim()
    {
        length_ = 8;
        frameLength_ = 0.125f;
    }
    // Moves only the clock and notes the flag, with no animation keys applied. Since time_ is all
    // that advances, whatever the panel shows of its progress has to come from it.
    void Tick(float dt, bool apply) override
    {
        time_ += dt;
        applied.push_back(apply);
    }
    // Draws nothing itself, so any quad recorded during a panel render was drawn by the panel and
    // not by the animation.
    void Render(const Vec2& offset, float zoom) override
    {
        renderOffsets.push_back(offset);
        renderZooms.push_back(zoom);
    }
    void Refresh() override { ++refreshes; }
    std::vector<bool> applied;
    std::vector<Vec2> renderOffsets;
    std::vector<float> renderZooms;
    int refreshes = 0;
};

class PanelFakeCache : public cutscene::VFXEntryCache {
public:
    // The request is logged before the name is checked, so refused names show up in asked as well.
    // Each accepted call makes a new entry that the borrower must hand back through
    // ReleaseEntry().
    cutscene::VFXEntry* GetEntry(const std::string& kind, const std::string& name) override
    {
        asked.push_back(kind + ":" + name);
        // Samples the global switch at the moment of the request, the only time a caller's
        // temporary change to it can be seen.
        switchWhileAsked.push_back(cutscene::UICutsceneHolder::HidePanels);
        if (name != "fly_in" && name != "fly_out") return nullptr;
        last = new PanelFakeAnim;
        last->SetName(name);
        ++lent;
        return last;
    }
    // The name is copied before the delete because the entry is gone afterwards. A null entry is
    // recorded as "null" and still lowers the count.
    void ReleaseEntry(cutscene::VFXEntry* entry) override
    {
        released.push_back(entry ? entry->GetName() : "null");
        --lent;
        delete entry;
    }
    std::vector<std::string> asked;
    std::vector<bool> switchWhileAsked;
    std::vector<std::string> released;
    // Borrowed view of the newest entry. It is not cleared on release, so it may be read only
    // while the panel still holds the animation.
    PanelFakeAnim* last = nullptr;
    // Entries handed out minus entries given back; 0 means nothing is still borrowed.
    int lent = 0;
};

// A full-screen panel without a picture of its own and one child with a picture, so an ordinary
// render gives exactly one quad.
class PanelWidgetTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        panel_ = std::make_unique<UIPanelWidget>(nullptr, "panel");
        panel_->Create("panel", {0.0f, 0.0f}, {1.0f, 1.0f});
        child_ = AddChild(*panel_, "child", {0.25f, 0.25f}, {0.25f, 0.25f});
        GiveImage(*child_, UIWidget::kStateOff, "child.png");
    }
    // The panel goes first because its destructor returns a borrowed animation to the installed
    // cache. The cache is then uninstalled, since it is a member and must not stay reachable after
    // the fixture dies.
    void TearDown() override
    {
        panel_.reset();
        cutscene::VFXEntryCache::Install(nullptr);
        WidgetEnv::TearDown();
    }
    // Called by the tests and not by SetUp(), so that the first test can run against the null
    // cache.
    void UseFakeCache()
    {
        cutscene::VFXEntryCache::Install(&cache_);
        panel_->SetIntroAnim("fly_in");
        panel_->SetExitAnim("fly_out");
    }
    // Each update is a quarter of the fake animation: after n updates it stands at n/4, and the
    // fourth one ends it.
    void Run(int updates)
    {
        for (int i = 0; i < updates; ++i) panel_->Update(0.25f);
    }
    // The colours of the quads a render draws, in order.
    std::vector<widgetenv::QuadBox> Drawn()
    {
        graphics_->ClearCalls();
        panel_->Render(false);
        std::vector<widgetenv::QuadBox> boxes;
        for (const auto& call : graphics_->FindAll("DrawVertex2D")) boxes.push_back(widgetenv::BoxOf(*call));
        return boxes;
    }

    // Declared before panel_, so it is destroyed after it and outlives any animation the panel
    // holds.
    PanelFakeCache cache_;
    std::unique_ptr<UIPanelWidget> panel_;
    UIWidget* child_ = nullptr;
};

TEST_F(PanelWidgetTest, WithoutAnimationShowAndHideAreImmediate)
{
    // The null cache gives no entry, names or not.
    panel_->SetIntroAnim("fly_in");
    panel_->SetExitAnim("fly_out");
    panel_->Hide();
    EXPECT_FALSE(panel_->IsVisible());
    // The mode records the last request even though no animation was found to play it.
    EXPECT_EQ(panel_->GetMode(), UIPanelWidget::MODE_EXIT);
    panel_->Show();
    EXPECT_TRUE(panel_->IsVisible());
    EXPECT_FALSE(panel_->HasMovers());

    UseFakeCache();
    // Here the cache could lend an entry, but with the exit name cleared nothing is borrowed and
    // the panel hides at once.
    panel_->SetExitAnim("");
    panel_->Hide();
    EXPECT_FALSE(panel_->IsVisible());
    EXPECT_EQ(cache_.lent, 0);
}

TEST_F(PanelWidgetTest, ExitAnimationKeepsThePanelUntilItsLastFrame)
{
    UseFakeCache();
    panel_->Hide();
    ASSERT_NE(panel_->GetAnimation(), nullptr);
    EXPECT_EQ(cache_.asked, std::vector<std::string>{"uianim:fly_out"});
    EXPECT_EQ(cache_.switchWhileAsked, std::vector<bool>{false}) << "loading must not hide the panel";
    EXPECT_TRUE(cutscene::UICutsceneHolder::HidePanels) << "the switch gets its value back";
    // The panel refreshes a borrowed animation once before playing it.
    EXPECT_EQ(cache_.last->refreshes, 1);
    EXPECT_TRUE(panel_->IsVisible());
    EXPECT_TRUE(panel_->HasMovers());

    // Drawn by the animation alone, at the panel's render transform.
    panel_->SetRenderTransform({0.5f, 0.0f}, 2.0f);
    EXPECT_TRUE(Drawn().empty());
    ASSERT_EQ(cache_.last->renderOffsets.size(), 1u);
    EXPECT_FLOAT_EQ(cache_.last->renderOffsets[0].x, 0.5f);
    EXPECT_FLOAT_EQ(cache_.last->renderZooms[0], 2.0f);

    // 0.75 s of 1 s has passed, so the panel must still be there, and every tick must have been
    // asked to apply its values.
    Run(3);
    EXPECT_TRUE(panel_->IsVisible());
    EXPECT_EQ(cache_.last->applied, (std::vector<bool>{true, true, true}));
    // Not queued either: after the next update the panel still ends hidden, as the exit asked for.
    panel_->Show();
    EXPECT_EQ(cache_.asked.size(), 1u) << "requests made while the animation plays are ignored";
    // The fourth update reaches 1.0 s and releases the entry, so cache_.last must not be touched
    // from here on.
    Run(1);
    EXPECT_FALSE(panel_->IsVisible());
    EXPECT_EQ(panel_->GetAnimation(), nullptr);
    EXPECT_FALSE(panel_->HasMovers());
    EXPECT_EQ(cache_.released, std::vector<std::string>{"fly_out"});
}

TEST_F(PanelWidgetTest, IntroShowsThePanelAtOnceAndLeavesItVisible)
{
    UseFakeCache();
    // Sets the flag directly without starting an exit, so Show() begins from a hidden panel with
    // nothing playing.
    panel_->SetVisible(false);
    panel_->Show();
    EXPECT_TRUE(panel_->IsVisible());
    EXPECT_EQ(panel_->GetMode(), UIPanelWidget::MODE_INTRO);
    Run(4);
    EXPECT_TRUE(panel_->IsVisible());
    EXPECT_EQ(cache_.released, std::vector<std::string>{"fly_in"});
    EXPECT_EQ(Drawn().size(), 1u) << "the child again";
}

// The drawn alpha is the sprite's own alpha times the animation's progress, rising for an intro
// and falling for an exit. With 204, the intro after two updates gives 204 * 0.5 = 102, and the
// exit after three gives 204 * 0.25 = 51.
TEST_F(PanelWidgetTest, BackgroundAlphaFollowsTheAnimation)
{
    UseFakeCache();
    // Deliberately small and in a corner: the checks below expect it stretched over the whole
    // screen while the animation plays.
    UIWidget* background = AddChild(*panel_, "shade", {0.0f, 0.0f}, {0.1f, 0.1f});
    GiveImage(*background, UIWidget::kStateOff, "shade.png");
    panel_->SetAnimBackgroundWidget("shade");
    ui::UISprite& sprite = background->GetSprite(UIWidget::kStateOff);
    // The sprite's own alpha 0.8 (204), its colour kept.
    struct Case {
        const char* what;
        bool intro;
        int updates;
        uint32_t alpha;
    };
    const Case cases[] = {
        {"intro start", true, 0, 0},
        {"intro middle", true, 2, 102},
        {"exit start", false, 0, 204},
        {"exit middle", false, 2, 102},
        {"exit three quarters", false, 3, 51},
    };
    for (const Case& c : cases) {
        sprite.SetColor(num::PackARGB(255, 0, 255, 204));
        if (c.intro) {
            panel_->SetVisible(false);
            panel_->Show();
        } else {
            panel_->SetVisible(true);
            panel_->Hide();
        }
        Run(c.updates);
        const auto boxes = Drawn();
        // The only quad is the background; the other child is left to the animation.
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].colour, num::PackARGB(255, 0, 255, static_cast<int>(c.alpha))) << c.what;
        // The whole screen.
        EXPECT_FLOAT_EQ(boxes[0].x0, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(boxes[0].y0, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(boxes[0].x1, 1024.0f) << c.what;
        EXPECT_FLOAT_EQ(boxes[0].y1, 512.0f) << c.what;
        EXPECT_EQ(sprite.colour, num::PackARGB(255, 0, 255, 204)) << c.what << ": put back after drawing";
        // Four updates finish the animation from any starting point. Without this the next case's
        // Show() or Hide() would be ignored.
        Run(4);
        ASSERT_EQ(panel_->GetAnimation(), nullptr) << c.what;
    }
}

TEST_F(PanelWidgetTest, DestructorGivesABorrowedAnimationBack)
{
    UseFakeCache();
    panel_->Hide();
    ASSERT_EQ(cache_.lent, 1);
    // Destroyed in mid-exit, with no update to end the animation. The reset in TearDown() then
    // finds an empty pointer.
    panel_.reset();
    EXPECT_EQ(cache_.lent, 0);
    EXPECT_EQ(cache_.released, std::vector<std::string>{"fly_out"});
}

// A picture and a text on the panel itself must add no quads. The child's box is (position -
// offset) * zoom: its left edge is (0.25 - 0.125) * 2 = 0.25, or 256 of 1024 pixels, and its right
// edge (0.5 - 0.125) * 2 = 0.75, or 768.
TEST_F(PanelWidgetTest, DrawsOnlyItsChildrenAtItsRenderTransform)
{
    GiveImage(*panel_, UIWidget::kStateOff, "panel.png");
    panel_->SetText("title");
    panel_->SetRenderTransform({0.125f, 0.0f}, 2.0f);
    const auto boxes = Drawn();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FLOAT_EQ(boxes[0].x0, 256.0f);
    EXPECT_FLOAT_EQ(boxes[0].y0, 256.0f);
    EXPECT_FLOAT_EQ(boxes[0].x1, 768.0f);
    EXPECT_FLOAT_EQ(boxes[0].y1, 512.0f);

    panel_->SetActive(false);
    EXPECT_FALSE(panel_->Render(false));
    // Made active again so that the next check fails on visibility alone.
    panel_->SetActive(true);
    panel_->SetVisible(false);
    EXPECT_FALSE(panel_->Render(false));
}

// The intro name holds a double quote and one backslash before a t. Written without escaping, the
// quote would end the Lua string and the backslash would turn into a tab, so the second load shows
// that both were escaped.
TEST_F(PanelWidgetTest, KeysRoundTripThroughTheEscapingWriter)
{
    LuaChunk chunk("W = { Pos = {0, 0}, Size = {1, 1}, Tip = 'tip', IntroAnim = 'in\"\\\\tro',"
                   " ExitAnim = 'out', AnimBackgroundWidget = 'shade' }");
    ASSERT_TRUE(chunk.Ok());
    UIPanelWidget loaded(nullptr, "loaded");
    ASSERT_TRUE(loaded.Load(chunk.W()));
    EXPECT_EQ(loaded.GetIntroAnim(), "in\"\\tro");
    EXPECT_EQ(loaded.GetExitAnim(), "out");
    EXPECT_EQ(loaded.GetAnimBackgroundWidget(), "shade");

    LuaChunk saved(SaveText(loaded));
    ASSERT_TRUE(saved.Ok()) << SaveText(loaded);
    UIPanelWidget again(nullptr, "again");
    ASSERT_TRUE(again.Load(saved.W()));
    EXPECT_EQ(again.GetIntroAnim(), "in\"\\tro");
    EXPECT_EQ(again.GetExitAnim(), "out");
    EXPECT_EQ(again.GetAnimBackgroundWidget(), "shade");
    EXPECT_EQ(again.GetTip(), "tip");

    UIPanelWidget empty(nullptr, "empty");
    const std::string text = SaveText(empty);
    EXPECT_NE(text.find("IntroAnim"), std::string::npos) << "written also when empty";
    EXPECT_NE(text.find("AnimBackgroundWidget"), std::string::npos);
}

TEST_F(PanelWidgetTest, CloneCopiesTheAnimationNamesOnly)
{
    UseFakeCache();
    panel_->SetAnimBackgroundWidget("shade");
    // Starts an exit first, so the clone is taken from a panel that holds a borrowed animation.
    // The copy must not share it, as both destructors would give it back.
    panel_->Hide();
    std::unique_ptr<UIWidget> clone(panel_->Clone());
    auto* copy = dynamic_cast<UIPanelWidget*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKind(), UIWidget::KIND_PANEL);
    EXPECT_EQ(copy->GetIntroAnim(), "fly_in");
    EXPECT_EQ(copy->GetExitAnim(), "fly_out");
    EXPECT_TRUE(copy->GetAnimBackgroundWidget().empty());
    EXPECT_EQ(copy->GetAnimation(), nullptr);
    EXPECT_EQ(copy->GetMode(), UIPanelWidget::MODE_NONE);
}

// The word is matched without regard to case, and the caller owns what the maker returns.
TEST_F(PanelWidgetTest, FactoryWordsBuildTheirClasses)
{
    const struct {
        const char* word;
        int32_t kind;
    } cases[] = {{"panel", UIWidget::KIND_PANEL}, {"PANEL", UIWidget::KIND_PANEL}, {"autoarrange", UIWidget::KIND_AUTOARRANGE}};
    for (const auto& c : cases) {
        ui::WidgetMaker maker = ui::FindWidgetMaker(c.word);
        ASSERT_NE(maker, nullptr) << c.word;
        std::unique_ptr<UIWidget> widget(maker(nullptr));
        EXPECT_EQ(widget->GetKind(), c.kind) << c.word;
    }
}

} // namespace
