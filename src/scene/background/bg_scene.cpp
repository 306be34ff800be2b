#include "scene/background/bg_scene.h"

#include <utility>

namespace background {

namespace {

BGScene::Creator& BGSceneCreatorSlot()
{
    static BGScene::Creator creator;
    return creator;
}

} // namespace

BGScene::~BGScene() = default;

std::unique_ptr<BGScene> BGScene::Create()
{
    if (const BGScene::Creator& creator = BGSceneCreatorSlot()) {
        if (std::unique_ptr<BGScene> scene = creator()) return scene;
    }
    return std::make_unique<BGScene>();
}

void BGScene::InstallCreator(Creator creator) { BGSceneCreatorSlot() = std::move(creator); }

bool BGScene::Load(const std::string& path)
{
    fileName_ = path;
    return false;
}

} // namespace background
