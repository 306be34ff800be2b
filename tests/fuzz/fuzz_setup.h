// Set-up shared by the fuzz targets.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "graphics/recording_graphics.h"

// Fuzz inputs are mostly broken on purpose: the log stays silent so the fuzzer runs at speed.
inline void SilenceLogOnce()
{
    static const bool quiet = [] {
        auto& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
        return true;
    }();
    (void)quiet;
}

// Lua data states under tight budgets (long string work costs time, not instructions), and no
// loose files, so "dofile" finds nothing.
inline void SetUpLuaFuzzingOnce()
{
    static const bool ready = [] {
        SilenceLogOnce();
        script::ScriptHelper::SetInstructionLimit(200000);
        script::ScriptHelper::SetMemoryLimit(16u * 1024u * 1024u);
        script::ScriptHelper::SetTimeLimit(0.2);
        vfs::VFS::GetInstance().SetDataRoot("/nonexistent-fuzz-data");
        return true;
    }();
    (void)ready;
}

// While it lives, chunks run under the game's own budgets instead of the tight fuzzing ones: for
// reading back what the program itself saved, which must load as the game would load it. A
// save may be many times its input (a grid named by two numbers is written tile by tile), and
// under the fuzzing budgets a large one would be refused.
class GameBudgetsForOwnSave {
public:
    GameBudgetsForOwnSave()
        : instructions_(script::ScriptHelper::GetInstructionLimit()),
          memory_(script::ScriptHelper::GetMemoryLimit()),
          seconds_(script::ScriptHelper::GetTimeLimit())
    {
        script::ScriptHelper::SetInstructionLimit(script::ScriptHelper::kDefaultInstructionLimit);
        script::ScriptHelper::SetMemoryLimit(script::ScriptHelper::kDefaultMemoryLimit);
        script::ScriptHelper::SetTimeLimit(script::ScriptHelper::kDefaultTimeLimit);
    }
    ~GameBudgetsForOwnSave()
    {
        script::ScriptHelper::SetInstructionLimit(instructions_);
        script::ScriptHelper::SetMemoryLimit(memory_);
        script::ScriptHelper::SetTimeLimit(seconds_);
    }
    GameBudgetsForOwnSave(const GameBudgetsForOwnSave&) = delete;
    GameBudgetsForOwnSave& operator=(const GameBudgetsForOwnSave&) = delete;

private:
    uint64_t instructions_;
    size_t memory_;
    double seconds_;
};

// A state made by NewState (standard libraries as it takes them) that has run the input as one
// chunk named `name`; closed when the object goes. State() is null when no state could be made.
class FuzzLuaRun {
public:
    FuzzLuaRun(const char* name, const uint8_t* data, size_t size, bool openStandardLibraries)
        : state_(script::ScriptHelper::NewState(openStandardLibraries))
    {
        if (!state_) return;
        vfs::FileData file;
        file.name = name;
        file.Assign(data, static_cast<uint32_t>(size));
        ran_ = script::ScriptHelper::DoBlock(state_, file);
    }
    ~FuzzLuaRun() { script::ScriptHelper::DestroyState(state_); }
    FuzzLuaRun(const FuzzLuaRun&) = delete;
    FuzzLuaRun& operator=(const FuzzLuaRun&) = delete;

    lua_State* State() const { return state_; }
    // The chunk ran to its end.
    bool Ran() const { return ran_; }

private:
    lua_State* state_;
    bool ran_ = false;
};

// A fresh folder in the temporary folder ($TMPDIR, else /tmp) for the inputs of one target
// ("zel-fuzz-<tag>-XXXXXX"). tools/fuzz.sh points TMPDIR at a folder it removes at its end,
// which also takes the folders of targets that crashed.
inline std::string MakeFuzzDataRoot(const char* tag)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string parent = tmp && tmp[0] == '/' ? tmp : "/tmp";
    std::string pattern = parent + "/zel-fuzz-" + tag + "-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    return std::string(made);
}

// Writes the input whole as a file; false when it could not be.
inline bool WriteFuzzInput(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

// A target's own folder (MakeFuzzDataRoot), made when the target first runs (keep
// it in a function-local static) and removed with its contents at exit.
class FuzzDataFolder {
public:
    explicit FuzzDataFolder(const char* tag) : root_(MakeFuzzDataRoot(tag)) {}
    ~FuzzDataFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    FuzzDataFolder(const FuzzDataFolder&) = delete;
    FuzzDataFolder& operator=(const FuzzDataFolder&) = delete;

    const std::string& Root() const { return root_; }
    std::string File(const std::string& name) const { return root_ + "/" + name; }

    // Writes the input whole as the file `name` (its folders made as needed); false when it
    // could not be.
    bool WriteInput(const std::string& name, const uint8_t* data, size_t size) const
    {
        const std::filesystem::path path = File(name);
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        return WriteFuzzInput(path.string(), data, size);
    }
    // Points the data root here and writes the input as the data file `name`: the readers then
    // find it by that name. A write that fails stops the run, since the readers would get
    // the last input's bytes.
    void WriteDataFile(const std::string& name, const uint8_t* data, size_t size) const
    {
        vfs::VFS::GetInstance().SetDataRoot(root_);
        if (!WriteInput(name, data, size)) std::abort();
    }

private:
    std::string root_;
};

// One data table that a table target fills: its file and how to load and query it.
struct FuzzTableEntry {
    const char* file;
    void (*load)();
};

// The input's first byte picks the table; the rest becomes that table's file, which it loads.
template <size_t N>
int FuzzOneTable(const FuzzTableEntry (&tables)[N], const FuzzDataFolder& folder, const uint8_t* data, size_t size)
{
    if (size == 0 || size > 64 * 1024) return 0;
    const FuzzTableEntry& table = tables[data[0] % N];
    folder.WriteDataFile(table.file, data + 1, size - 1);
    table.load();
    return 0;
}

// Once per process: the 800 x 600 screen the readers measure against and a recording device of
// the given kind as the graphics object. Returns that device.
template <class Device = RecordingGraphics>
inline Device& SetUpFuzzGraphicsOnce()
{
    static Device* const device = [] {
        gfx::SetScreenSize(800, 600);
        auto* made = dynamic_cast<Device*>(Graphics::Create(std::make_unique<Device>()));
        if (!made) std::abort();
        return made;
    }();
    return *device;
}
