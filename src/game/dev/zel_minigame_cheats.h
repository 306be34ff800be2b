// The developer cheat panel's "Minigames" page: one row per mini-game type the factory knows,
// read when the page is built, so a newly registered game shows up without touching this list.
// A pick opens the game state on the lab stage and has it start the type's first record on the
// lab's seated client once the stage is in play, as F8 does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ZELMinigameCheats {
public:
    static constexpr const char* kCategory = "Minigames";
    static constexpr const char* kLabStage = "minigame_lab";

    // Adds the page to a built cheat panel that lacks it (the panel drops its pages whenever it
    // is built again).
    static void AddPage();
    // The registered types, sorted by name.
    static std::vector<std::string> GetTypes();
    // The first record of the mini-game table with that Type; empty when the table has none.
    static std::string FirstRecordOf(const std::string& type);
    // The game state loads the lab stage and starts the type's first record there; false, with
    // a log line, when there is no record or no game state to ask.
    static bool Pick(const std::string& type);

private:
    static void OnRow(std::string& text, int32_t activate, void* type);
};
