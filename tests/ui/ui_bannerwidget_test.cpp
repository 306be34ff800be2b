// Banner widget: the .ui keys, the picture cycle (one picture, three pictures, the pruning of
// finished transitions), the choice of fade, drawing in the normal and the overlay pass,
// saving and cloning.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "scene/vfx/vfx_fade.h"
#include "ui/ui_bannerwidget.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using ui::UIBannerWidget;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

// Each test makes a banner, moves its clock forward with Update, and looks either at the
// transition records or at the draw calls recorded by the fake graphics.
class BannerTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        // The fixed seed makes the randomly chosen fades the same on each run.
        num::SeedRand15(3);
        // Only these three names exist as textures, which is what makes "missing.png" a missing
        // picture later on.
        for (const char* name : {"one.png", "two.png", "three.png"}) graphics_->Add(name, 64, 64);
    }

    std::unique_ptr<UIBannerWidget> MakeBanner(const std::vector<UIBannerWidget::Image>& images)
    {
        auto banner = std::make_unique<UIBannerWidget>(nullptr, "banner");
        banner->Create("banner", {0.25f, 0.5f}, {0.5f, 0.25f});
        // SetImages already starts the cycle. With two or more pictures the banner comes back with
        // the first in place, the second fading in, and a current index of 1.
        banner->SetImages(images);
        return banner;
    }

    // The picture names of the transitions, oldest first.
    static std::vector<std::string> Shown(const UIBannerWidget& banner)
    {
        std::vector<std::string> names;
        for (const auto& record : banner.GetTransitions()) names.push_back(record.sprite->name);
        return names;
    }

    size_t Draws() const { return graphics_->CountCalls("DrawVertex2D"); }
};

// The entry that is not a string keeps its slot with an empty name, so the pictures after it keep
// their indices. It still gets a transition record and a fade.
TEST_F(BannerTest, LoadsItsKeysAndStartsOnTheFirstPicture)
{
    LuaChunk chunk(R"(W = { Name = "b", Pos = {0.1, 0.1}, Size = {0.5, 0.2}, Partsys = "x.p2d", ForceOnTop = 1,
                          Images = { "one.png", 5, "three.png" } })");
    ASSERT_TRUE(chunk.Ok());
    UIBannerWidget banner(nullptr, "b");
    ASSERT_TRUE(banner.Load(chunk.W()));
    EXPECT_TRUE(banner.GetForceOnTop());
    ASSERT_EQ(banner.GetImages().size(), 3u);
    EXPECT_EQ(banner.GetImages()[1].imageName, "");  // not a string
    EXPECT_EQ(banner.GetImages()[2].transitionName, "");

    // The first picture is in place at once, the second is on its way.
    EXPECT_EQ(banner.GetCurrentImage(), 1);
    ASSERT_EQ(banner.GetTransitions().size(), 2u);
    EXPECT_TRUE(banner.GetTransitions()[0].timer.IsExpired());
    EXPECT_FLOAT_EQ(banner.GetTransitions()[1].timer.remaining, 1.0f);
    EXPECT_FLOAT_EQ(banner.GetDisplayTimer().remaining, 5.0f);
    for (const auto& record : banner.GetTransitions()) EXPECT_NE(record.fade, nullptr);

    // A missing Images key and one that is not a table both load as a banner without pictures.
    // ShowImage then has nothing to pick and returns -1.
    for (const char* text : {R"(W = { Name = "b" })", R"(W = { Name = "b", Images = "one.png" })"}) {
        SCOPED_TRACE(text);
        LuaChunk empty(text);
        UIBannerWidget plain(nullptr, "b");
        EXPECT_TRUE(plain.Load(empty.W()));
        EXPECT_FALSE(plain.GetForceOnTop());
        EXPECT_TRUE(plain.GetTransitions().empty());
        EXPECT_EQ(plain.ShowImage(0, true), -1);
    }
}

TEST_F(BannerTest, MadeByItsTypeWord)
{
    ui::WidgetMaker make = ui::FindWidgetMaker("Banner");
    ASSERT_NE(make, nullptr);
    std::unique_ptr<ui::UIWidget> widget(make(nullptr));
    EXPECT_EQ(widget->GetKind(), ui::UIWidget::KIND_BANNER);
}

// A picture is shown for 5 seconds and its fade takes 1. The steps of 4.9 and 0.2 stop just before
// and just after the first change.
TEST_F(BannerTest, ThreePicturesCycleEveryFiveSecondsAndOldTransitionsGo)
{
    auto banner = MakeBanner({{"one.png", ""}, {"two.png", ""}, {"three.png", ""}});
    EXPECT_EQ(Shown(*banner), (std::vector<std::string>{"one.png", "two.png"}));

    banner->Update(4.9f);
    EXPECT_EQ(banner->GetCurrentImage(), 1);
    EXPECT_TRUE(banner->GetTransitions()[1].timer.IsExpired());
    banner->Update(0.2f);
    EXPECT_EQ(banner->GetCurrentImage(), 2);
    // The timer restarts at the full 5 seconds, so the 0.1 by which the update overshot is not
    // carried over.
    EXPECT_FLOAT_EQ(banner->GetDisplayTimer().remaining, 5.0f);
    // Two finished transitions are kept under the new one.
    EXPECT_EQ(Shown(*banner), (std::vector<std::string>{"one.png", "two.png", "three.png"}));

    // The oldest goes once the newest has finished too, and the picture wraps to the first.
    banner->Update(1.1f);
    // When the third fade ends there are three finished transitions, and the list is cut back to
    // the newest two.
    EXPECT_EQ(Shown(*banner), (std::vector<std::string>{"two.png", "three.png"}));
    // The display timer stood at 5 - 1.1 = 3.9, so 4.0 more seconds run it out and the index wraps
    // from 2 to 0.
    banner->Update(4.0f);
    EXPECT_EQ(banner->GetCurrentImage(), 0);
    EXPECT_EQ(Shown(*banner), (std::vector<std::string>{"two.png", "three.png", "one.png"}));
}

// Each update of 5.5 seconds outlasts the display time, yet no transition is added. Index 7 wraps
// to 0, the current picture, so asking for it changes nothing either.
TEST_F(BannerTest, OnePictureNeverChanges)
{
    auto banner = MakeBanner({{"one.png", ""}});
    EXPECT_EQ(banner->GetCurrentImage(), 0);
    for (int i = 0; i < 5; ++i) banner->Update(5.5f);
    EXPECT_EQ(banner->GetCurrentImage(), 0);
    EXPECT_EQ(Shown(*banner), (std::vector<std::string>{"one.png"}));
    EXPECT_EQ(banner->ShowImage(7, false), 0);
    EXPECT_EQ(banner->GetTransitions().size(), 1u);
}

// The banner starts on index 1. 5 wraps to 2, and negative indices count back from the end, so -1
// is 2 and -3 is 0. A plain C++ remainder would leave -1 negative.
TEST_F(BannerTest, IndicesWrapBothWays)
{
    auto banner = MakeBanner({{"one.png", ""}, {"two.png", ""}, {"three.png", ""}});
    EXPECT_EQ(banner->ShowImage(5, false), 2);
    EXPECT_EQ(banner->ShowImage(-1, false), 2);  // already current
    EXPECT_EQ(banner->ShowImage(-3, false), 0);
}

TEST_F(BannerTest, FadeByGivenNameThenThePicturesOwnThenRandom)
{
    auto banner = MakeBanner({{"one.png", "CurtainRight"}, {"two.png", "pandown"}, {"three.png", "NoSuchFade"}});
    // This refers to the banner's own list, so back() gives the newest record after each ShowImage
    // call.
    const auto& records = banner->GetTransitions();
    EXPECT_NE(dynamic_cast<vfx::CurtainFade*>(records[0].fade.get()), nullptr);
    // The fade was given as "pandown" in lower case, so fade names match in any letter case.
    EXPECT_NE(dynamic_cast<vfx::PanFade*>(records[1].fade.get()), nullptr);
    banner->ShowImage(2, false);
    EXPECT_NE(records.back().fade, nullptr);  // unknown: a random one
    // The first picture has its own fade, "CurtainRight", and the name passed in the call wins
    // over it.
    banner->ShowImage(0, false, "BoxUp");
    auto* box = dynamic_cast<vfx::BoxSlideFade*>(records.back().fade.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->boxColumns, 8);
    EXPECT_EQ(box->boxRows, 6);
    EXPECT_NE(banner->MakeFade("Random"), nullptr);
}

// The expected box is the banner's rectangle on a 1024 by 512 screen: x from 0.25 to 0.75 gives
// 256 to 768, and y from 0.5 to 0.75 gives 256 to 384.
TEST_F(BannerTest, DrawsTransitionsOldestFirstOverItsRectangle)
{
    auto banner = MakeBanner({{"one.png", "Alpha"}, {"two.png", "Alpha"}});
    graphics_->ClearCalls();
    ASSERT_TRUE(banner->Render(false));
    // The first picture in full; the second has not started to show.
    ASSERT_EQ(Draws(), 1u);
    const widgetenv::QuadBox box = widgetenv::BoxOf(*graphics_->FindLast("DrawVertex2D"));
    EXPECT_FLOAT_EQ(box.x0, 256.0f);
    EXPECT_FLOAT_EQ(box.y0, 256.0f);
    EXPECT_FLOAT_EQ(box.x1, 768.0f);
    EXPECT_FLOAT_EQ(box.y1, 384.0f);
    EXPECT_EQ(box.colour >> 24, 255u);

    banner->Update(0.5f);
    graphics_->ClearCalls();
    banner->Render(false);
    const auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 2u);
    // Halfway through the one-second fade the alpha is 255 * 0.5 = 127.5, cut to 127. The newer
    // picture is the second draw, so it lies over the older one.
    EXPECT_EQ(widgetenv::BoxOf(*draws[1]).colour >> 24, 127u);

    banner->SetVisible(false);
    graphics_->ClearCalls();
    EXPECT_FALSE(banner->Render(false));
    EXPECT_EQ(Draws(), 0u);
}

// The offset is subtracted before the zoom is applied. The left edge becomes (0.25 - 0.25) * 2 = 0
// and the top (0.5 - 0.25) * 2 = 0.5, or 256 pixels.
TEST_F(BannerTest, DrawsWithTheRenderOffsetAndZoom)
{
    // Inside a render cache the banner is drawn shifted and scaled like any other widget.
    auto banner = MakeBanner({{"one.png", "Alpha"}, {"two.png", "Alpha"}});
    graphics_->ClearCalls();
    ASSERT_TRUE(banner->RenderAt({0.25f, 0.25f}, 2.0f, false));
    ASSERT_EQ(Draws(), 1u);
    const widgetenv::QuadBox box = widgetenv::BoxOf(*graphics_->FindLast("DrawVertex2D"));
    EXPECT_FLOAT_EQ(box.x0, 0.0f);
    EXPECT_FLOAT_EQ(box.y0, 256.0f);
    EXPECT_FLOAT_EQ(box.x1, 1024.0f);
    EXPECT_FLOAT_EQ(box.y1, 512.0f);
}

TEST_F(BannerTest, AMissingPictureDrawsNothing)
{
    auto banner = MakeBanner({{"missing.png", "Alpha"}, {"one.png", "Alpha"}});
    // After 2 seconds the second picture has finished its fade, so the single draw counted below
    // is "one.png" and the missing picture adds none.
    banner->Update(2.0f);
    graphics_->ClearCalls();
    banner->Render(false);
    EXPECT_EQ(Draws(), 1u);
}

// With the flag set, the normal pass still returns true but draws nothing. The overlay pass draws
// only when the flag is set and the manager has a camera.
TEST_F(BannerTest, OnTopDrawsOnlyInTheOverlayPassWithACamera)
{
    auto banner = MakeBanner({{"one.png", "Alpha"}, {"two.png", "Alpha"}});
    banner->SetForceOnTop(true);
    graphics_->ClearCalls();
    EXPECT_TRUE(banner->Render(false));
    EXPECT_EQ(Draws(), 0u);

    banner->RenderOverlay();
    EXPECT_EQ(Draws(), 0u);  // no camera yet
    // The overlay pass only needs a camera pointer that is not null, so the manager's own address
    // stands in for one.
    auto* camera = reinterpret_cast<camera::AbstractCamera*>(&Manager());  // never dereferenced
    Manager().SetCamera(camera);
    banner->RenderOverlay();
    EXPECT_EQ(Draws(), 1u);
    banner->SetForceOnTop(false);
    banner->RenderOverlay();
    // The count is still 1 because the calls were not cleared, so the second overlay pass drew
    // nothing.
    EXPECT_EQ(Draws(), 1u);
    // The made-up pointer is taken out again so that nothing run after this test can use it as a
    // camera.
    Manager().SetCamera(nullptr);
}

TEST_F(BannerTest, SaveAndLoadKeepThePicturesAndClonesShowNone)
{
    // In the raw string the backslashes reach Lua unchanged and escape the quotes there, so the
    // loaded name contains real quotes. Saving has to escape them again.
    LuaChunk chunk(R"(W = { Name = "b", Size = {0.5, 0.2}, ForceOnTop = 1, Partsys = "x",
                          Images = { "one.png", "two \"quoted\".png", "three.png" } })");
    UIBannerWidget banner(nullptr, "b");
    ASSERT_TRUE(banner.Load(chunk.W()));
    const std::string saved = SaveText(banner);
    EXPECT_NE(saved.find("Size"), std::string::npos);

    // What the editor saves loads back to the same banner, twice over.
    std::string text = saved;
    // The second round loads text written by a banner that was itself loaded from saved text,
    // which catches escaping or keys that survive one save but not two.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        LuaChunk again(text);
        ASSERT_TRUE(again.Ok()) << text;
        UIBannerWidget loaded(nullptr, "b");
        ASSERT_TRUE(loaded.Load(again.W()));
        EXPECT_TRUE(loaded.GetForceOnTop());
        ASSERT_EQ(loaded.GetImages().size(), 3u);
        EXPECT_EQ(loaded.GetImages()[0].imageName, "one.png");
        EXPECT_EQ(loaded.GetImages()[1].imageName, "two \"quoted\".png");
        EXPECT_EQ(loaded.GetImages()[2].imageName, "three.png");
        EXPECT_EQ(loaded.GetCurrentImage(), 1);
        text = SaveText(loaded);
        EXPECT_NE(text.find("Partsys"), std::string::npos);
    }

    // An empty banner writes an empty list and stays empty.
    UIBannerWidget empty(nullptr, "e");
    LuaChunk emptyAgain(SaveText(empty));
    ASSERT_TRUE(emptyAgain.Ok());
    UIBannerWidget emptyLoaded(nullptr, "e");
    ASSERT_TRUE(emptyLoaded.Load(emptyAgain.W()));
    EXPECT_TRUE(emptyLoaded.GetImages().empty());
    EXPECT_FALSE(emptyLoaded.GetForceOnTop());

    std::unique_ptr<ui::UIWidget> clone(banner.Clone());
    auto* copy = dynamic_cast<UIBannerWidget*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "b");
    EXPECT_TRUE(copy->GetImages().empty());
    graphics_->ClearCalls();
    // Six seconds is longer than the display time, so a copy that had kept any pictures would have
    // moved on and drawn something.
    copy->Update(6.0f);
    copy->Render(false);
    EXPECT_EQ(Draws(), 0u);
}

}  // namespace
