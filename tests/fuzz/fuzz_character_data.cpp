// Character data files from arbitrary text: the input is written as a character file into a
// data folder of its own and read with the folder's other files; a character element then
// plays every animation of every character read, idle, talking and flipped, ticked and drawn
// through a recording Graphics.
#include <cstdint>
#include <string>
#include <vector>

#include "cutscene/cutscene_character.h"
#include "cutscene/cutscene_element.h"
#include "fuzz_setup.h"
#include "graphics/recording_graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024) return 0;
    SetUpLuaFuzzingOnce();
    RecordingGraphics& graphics = SetUpFuzzGraphicsOnce();
    static const FuzzDataFolder folder("character_data");
    folder.WriteDataFile("character/fuzz.lua", data, size);

    cutscene::CutsceneCharacterData& set = cutscene::CutsceneCharacterData::Instance();
    set.LoadAll();
    cutscene::CharData* character = set.Find("fuzz");
    if (!character) return 0;
    std::vector<std::string> names;
    for (const auto& entry : character->animations) names.push_back(entry.second->name);

    cutscene::CutsceneCharacter element(nullptr);
    element.Init("fuzz");
    element.SetPosition({0.25f, 0.5f});
    for (const std::string& name : names) {
        element.SetAnimation(name);
        for (int i = 0; i < 8; ++i) {
            if (i == 3) element.SetTalking(true);
            if (i == 5) element.SetFlip(true);
            element.Tick(0.05f);
            element.Render({0.0f, 0.0f}, 1.0f);
            element.ContainsPoint({0.3f, 0.55f});
            std::string part;
            element.HitTestPart({0.3f, 0.55f}, part);
        }
        element.SetTalking(false);
        element.SetFlip(false);
        element.OnClick();
        graphics.ClearCalls();
    }
    return 0;
}
