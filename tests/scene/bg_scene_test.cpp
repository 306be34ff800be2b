#include <gtest/gtest.h>

#include <memory>

#include "scene/background/bg_scene.h"

namespace {

class BGSceneCountingScene : public background::BGScene {
public:
    static inline int made = 0;
    BGSceneCountingScene() { ++made; }
};

TEST(BGSceneTest, NullSceneLoadsNothingAndAnswersFalseToInput)
{
    auto scene = background::BGScene::Create();
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->Load("ui/menu.lua"));
    EXPECT_EQ(scene->GetFileName(), "ui/menu.lua");
    EXPECT_FALSE(scene->HasEditor());
    EXPECT_EQ(scene->GetClassName(), "gamebase");
    input::GestureEvent button;
    input::MouseState state;
    input::KeyState key;
    EXPECT_FALSE(scene->OnMouseButton(button, state));
    EXPECT_FALSE(scene->OnMouseDown(button, state));
    EXPECT_FALSE(scene->OnMouseUp(button, state));
    EXPECT_FALSE(scene->OnMouseMove({0.0f, 0.0f}, {1.0f, 1.0f}));
    EXPECT_FALSE(scene->OnMouseWheel(1, state));
    EXPECT_FALSE(scene->ToggleEditor(key));
    EXPECT_FALSE(scene->OnKeyUp(key));
    EXPECT_FALSE(scene->OnKeyHeld(key));
    scene->SetScroll({0.25f, 0.5f});
    scene->Tick(0.1f);
    EXPECT_EQ(scene->GetScroll().x, 0.25f);
    EXPECT_EQ(scene->GetScroll().y, 0.5f);
}

TEST(BGSceneTest, InstalledCreatorMakesTheScenesUntilRemoved)
{
    BGSceneCountingScene::made = 0;
    background::BGScene::InstallCreator([] { return std::make_unique<BGSceneCountingScene>(); });
    auto made = background::BGScene::Create();
    EXPECT_NE(dynamic_cast<BGSceneCountingScene*>(made.get()), nullptr);
    // A creator that gives nothing falls back to the null scene.
    background::BGScene::InstallCreator([] { return std::unique_ptr<background::BGScene>(); });
    EXPECT_NE(background::BGScene::Create(), nullptr);
    background::BGScene::InstallCreator({});
    auto plain = background::BGScene::Create();
    EXPECT_EQ(dynamic_cast<BGSceneCountingScene*>(plain.get()), nullptr);
    EXPECT_EQ(BGSceneCountingScene::made, 1);
}

} // namespace
