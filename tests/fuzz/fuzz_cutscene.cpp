// In-level cutscenes from arbitrary tables: the input is the cutscene file, a line "%%", the
// trigger file, another "%%" line and then one step per byte (ticks short and long, clicks
// about the screen, skip, dialog controls and trigger events), played on a small level with
// two actors, a prop and the story panel. Whatever the lines chain to, every run ends with the
// level deleted under the cutscene.
#include "fuzz_setup.h"
#include "gameflow/ui_popup_manager.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_cutscene_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_cutscene.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst/world/hst_obj.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t kMaxSteps = 96;
constexpr const char* kSeparator = "\n%%\n";

const FuzzDataFolder& FuzzCutsceneFolder()
{
    static const FuzzDataFolder folder("cutscene");
    static const bool written = [] {
        const std::string actors = R"(Actors = {
            { Name = "fuzz_a", Groups = "staff", WalkSpeed = 2 },
            { Name = "fuzz_b", Groups = "customer" },
            { Name = "fuzz_c", Groups = "customer" } })";
        const std::string stages = R"(Stages = { { Name = "fuzz_stage", Actors = "fuzz_c[1]" } })";
        const std::string story = R"(Panel = { Name = "story", Children = {
            { Name = "bg", Pos = { 0, 0.8 }, Size = { 1, 0.2 } },
            { Name = "btn_skip", Pos = { 0.8, 0.9 }, Size = { 0.1, 0.05 } },
            { Name = "btn_continue", Pos = { 0.6, 0.9 }, Size = { 0.1, 0.05 } } } })";
        const std::string scene = "HST = {}";
        const std::pair<const char*, const std::string*> files[] = {
            {hst::HSTActorData::kFile, &actors}, {hst::HSTStageData::kFile, &stages},
            {"ui/story.ui", &story},             {"levels/fuzz.lua", &scene},
            {"levels/fuzz_wp.lua", &scene},
        };
        for (const auto& [name, text] : files) {
            folder.WriteDataFile(name, reinterpret_cast<const uint8_t*>(text->data()), text->size());
        }
        hst::HSTActorData::Instance().Load();
        hst::HSTStageData::Instance().Load();
        return true;
    }();
    (void)written;
    return folder;
}

// The part of text before the next separator; text keeps what follows it (nothing when there
// is no separator).
std::string TakePart(std::string& text)
{
    const size_t at = text.find(kSeparator);
    std::string part = text.substr(0, at);
    text = at == std::string::npos ? std::string() : text.substr(at + std::char_traits<char>::length(kSeparator));
    return part;
}

void FuzzSpawn(hst::HSTLevel& level, const char* record, int32_t x)
{
    auto* actor = dynamic_cast<hst::HSTActor*>(hst::HSTObj::CreateFromName("actor", &level, record));
    if (!actor) std::abort();
    actor->SetTile(x, 4);
    level.AddObject(actor);
}

void FuzzStep(hst::HSTLevel& level, uint8_t byte)
{
    hst::HSTCutsceneManager& manager = *level.GetCutsceneManager();
    const math::Vec2 point(static_cast<float>(byte >> 4) / 15.0f, static_cast<float>((byte >> 1) & 7) / 7.0f);
    switch (byte % 8) {
    case 0: level.Tick(1.0f / 30.0f); break;
    case 1: level.Tick(0.4f); break;
    case 2: manager.OnClick(point); break;
    case 3:
        if (hst::HSTCutscene* player = manager.GetPlayer()) player->Skip();
        break;
    case 4: manager.AdvanceDialogs(); break;
    case 5: manager.ShowContinue((byte & 0x10) != 0); break;
    case 6: manager.OnEvent(&level, (byte & 0x10) ? "LevelEnd" : "Greet"); break;
    default:
        // The clicks' debounce reads the process clock: forget it so that clicks count.
        hst::HSTCutscene::ResetClickTimeForTests();
        gameflow::UIPopupManager::Instance().Update(0.0f);
        break;
    }
    std::vector<hst::HSTActor*> actors;
    if (manager.GetCutsceneActors(actors) != level.IsInCutscene()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    SetUpFuzzGraphicsOnce();
    const FuzzDataFolder& folder = FuzzCutsceneFolder();
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::string cutscenes = TakePart(text);
    const std::string triggers = TakePart(text);
    folder.WriteDataFile(hst::HSTCutsceneData::kFile, reinterpret_cast<const uint8_t*>(cutscenes.data()),
                         cutscenes.size());
    folder.WriteDataFile(hst::HSTCutsceneTriggerData::kFile, reinterpret_cast<const uint8_t*>(triggers.data()),
                         triggers.size());
    hst::HSTCutsceneData::Instance().Load();
    gameflow::UIPopupManager::Instance().ResetForTests();
    hst::HSTCutscene::ResetClickTimeForTests();

    {
        hst::HSTLevel level;
        level.SetController(new hst::HSTController);
        level.SetCutsceneManager(new hst::HSTCutsceneManager);
        level.SetStage(hst::HSTStageData::Instance().Find(std::string("fuzz_stage")));
        FuzzSpawn(level, "fuzz_a", 2);
        FuzzSpawn(level, "fuzz_b", 5);
        hst::HSTObj* prop = hst::HSTObj::CreateFromName("PROP", &level, "fuzz_prop");
        if (prop) {
            prop->SetTile(8, 8);
            level.AddObject(prop);
        }
        // The first tick raises "LevelStart".
        level.Tick(1.0f / 30.0f);
        for (size_t i = 0; i < text.size() && i < kMaxSteps; ++i) FuzzStep(level, static_cast<uint8_t>(text[i]));
    }
    gameflow::UIPopupManager::Instance().ResetForTests();
    return 0;
}
