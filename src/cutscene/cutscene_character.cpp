/*
 * Reads character scripts in Lua and turns each into a CharData that is stored under the base name
 * of its file. LoadAll lists the folder and passes the paths to AddCharacterLua, which runs a
 * script in a Lua state of its own, copies out the settings, fills the animation sets and has
 * LoadAnimation build the listed animations. Positions and offsets become screen units on the way
 * in, so code that uses the data needs no file size. Character elements then look up a CharData,
 * pick names from its sets and keep pointers into it, not copies.
 */
#include "cutscene/cutscene_character.h"

#include <algorithm>

#include "audio/lip_sync.h"
#include "core/file_io.h"
#include "core/log.h"
#include "core/random.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"

namespace cutscene {

using script::LuaObject;
using script::ScriptHelper;

namespace {

constexpr const char* kCharacterFolder = "character";

// 1 / the size in pixels a file was made for; the screen's when the file names none.
float PixelFactor(int32_t fileSize, uint32_t screenSize)
{
    // A file made for a width of 1024 gives 1/1024, so x = 512 becomes 0.5. The tests for a size
    // above 0 also keep both divisions from dividing by zero.
    if (fileSize > 0) return 1.0f / static_cast<float>(fileSize);
    return screenSize > 0 ? 1.0f / static_cast<float>(screenSize) : 1.0f;
}

math::Vec2 Scaled(const math::Vec2& pixels, float xFactor, float yFactor)
{
    return {pixels.x * xFactor, pixels.y * yFactor};
}

// The strings of a value that is one string or an array of them.
void AppendStrings(const LuaObject& value, std::vector<std::string>& out)
{
    // A value that is neither a string nor a table adds nothing, so an absent field leaves the
    // list as it was.
    if (value.IsString()) {
        out.push_back(value.GetString());
        return;
    }
    if (!value.IsTable()) return;
    // Lua arrays start at 1 and the first nil ends the list, so entries after a hole are not read.
    // Entries of other types are passed over without ending it.
    for (int i = 1;; ++i) {
        const LuaObject item = value.GetByIndex(i);
        if (item.IsNil()) break;
        if (item.IsString()) out.push_back(item.GetString());
    }
}

// Accepts one string, or an array that mixes strings and tables. A plain string becomes a frame
// with duration -1 and no event or sound, the same values a table gets for fields it leaves out.
// False means that no frame was found.
bool ReadFrames(const LuaObject& frames, std::vector<CharAnimFrame>& out)
{
    if (frames.IsString()) {
        out.push_back({frames.GetString(), -1.0f, {}, {}});
        return true;
    }
    if (!frames.IsTable()) return false;
    for (int i = 1;; ++i) {
        const LuaObject item = frames.GetByIndex(i);
        if (item.IsNil()) break;
        if (item.IsString()) {
            out.push_back({item.GetString(), -1.0f, {}, {}});
        } else if (item.IsTable()) {
            CharAnimFrame frame;
            frame.anim = ScriptHelper::GetTableString(item, "Anim", "");
            frame.event = ScriptHelper::GetTableString(item, "Event", "");
            frame.duration = ScriptHelper::GetTableFloat(item, "Duration", -1.0f);
            frame.sfx = ScriptHelper::GetTableString(item, "SFX", "");
            out.push_back(frame);
        }
    }
    return !out.empty();
}

} // namespace

// ---- CharData --------------------------------------------------------------------------------

CharData::CharData() = default;
CharData::~CharData() = default;

bool CharData::HasAnimSet(const std::string& setName) const
{
    const CharAnimSet* set = animSets.Find(setName);
    return set && !set->animations.empty();
}

std::string CharData::PickAnimation(const std::string& setName) const
{
    const CharAnimSet* set = animSets.Find(setName);
    // Must come before the modulo below, which would divide by zero for an empty set.
    if (!set || set->animations.empty()) return "none";
    // A roll of 17 in a set of 5 picks index 2.
    const size_t pick = static_cast<size_t>(num::Rand15()) % set->animations.size();
    return set->animations[pick];
}

// ---- CutsceneCharacterData -------------------------------------------------------------------

CutsceneCharacterData& CutsceneCharacterData::Instance()
{
    // The initialiser runs once, so the folder is read by the first caller and later calls only
    // return the pointer. Nothing that LoadAll reaches may call Instance() itself, because this
    // initialisation would still be in progress.
    static CutsceneCharacterData* data = [] {
        static CutsceneCharacterData instance;
        instance.LoadAll();
        return &instance;
    }();
    return *data;
}

CutsceneCharacterData::CutsceneCharacterData() = default;
CutsceneCharacterData::~CutsceneCharacterData() = default;

void CutsceneCharacterData::LoadAll()
{
    // Character elements keep raw pointers to the entries, so fill the set again only when no such
    // element is alive.
    characters_.Clear();
    vfs::VFS& fs = vfs::VFS::GetInstance();
    std::vector<std::string> files;
    int found = fs.FindFiles(files, kCharacterFolder, "lua", false);
    // Listed after the sources on purpose: once "bob.lua" is loaded, "bob.luac" stops at the
    // duplicate name test in AddCharacterLua and logs no error.
    found += fs.FindFiles(files, kCharacterFolder, "luac", false);
    if (found == 0) {
        // Loose files under the data root; the listing keeps to the data folder.
        files.clear();
        fs.FindFiles(files, kCharacterFolder, "luac", true);
        fs.FindFiles(files, kCharacterFolder, "lua", true);
    }
    for (const std::string& path : files) AddCharacterLua(path);
}

bool CutsceneCharacterData::AddCharacterLua(const std::string& path)
{
    const std::string fileName = util::GetFileName(path);
    if (num::EqualsNoCase(fileName, "sprites.lua")) return false;
    const std::string name = util::GetBaseName(path);
    // The base name is the key, so the first file of a name wins. Testing it here avoids running a
    // script whose result would be dropped.
    if (name.empty() || characters_.Contains(name)) return false;

    // Compiled chunks are never run: a ".luac" file is refused like any failed file.
    const bool compiled = util::GetExtensionLower(path) == "luac";
    // A fresh state for each file keeps the globals of one character from showing up in the next.
    // What is kept must be copied out before the state goes out of scope.
    script::ScopedState state;
    lua_State* L = state.Get();
    // The tests run from left to right, so DoFile is reached only for an uncompiled file with a
    // data-relative path.
    if (compiled || !L || !vfs::IsDataRelative(path) || !ScriptHelper::DoFile(L, path)) {
        LOG_MSG(MSG_ERROR) << "Unable to load character data " << path << "!";
        return false;
    }

    const LuaObject system = ScriptHelper::GetGlobal(L, "System");
    const float xFactor = PixelFactor(ScriptHelper::GetTableInt(system, "Width", 0), gfx::GetScreenWidth());
    const float yFactor = PixelFactor(ScriptHelper::GetTableInt(system, "Height", 0), gfx::GetScreenHeight());

    const LuaObject character = ScriptHelper::GetGlobal(L, "Character");
    if (!character.IsTable()) return false;
    auto data = std::make_unique<CharData>();
    data->name = name;
    data->biped = ScriptHelper::GetTableBool(character, "IsBiped", false);
    data->showCondition = ScriptHelper::GetTableString(character, "ShouldShow", "");
    data->hideCondition = ScriptHelper::GetTableString(character, "ShouldHide", "");
    data->timeout = ScriptHelper::GetTableString(character, "Timeout", "");
    data->fadeIn = ScriptHelper::GetTableFloat(character, "FadeIn", -1.0f);
    data->fadeOut = ScriptHelper::GetTableFloat(character, "FadeOut", -1.0f);
    data->crossFade = ScriptHelper::GetTableFloat(character, "XFade", -1.0f);
    data->position = Scaled(ScriptHelper::GetTableVec2(character, "Pos", {0.0f, 0.0f}), xFactor, yFactor);

    // "AnimSets" gives only the names; the members of each set stand in a field of the character
    // with that name. AnimSets = {"Talk"} with Talk = {"talk_a", "talk_b"} makes one set of two
    // animations.
    std::vector<std::string> setNames;
    AppendStrings(character.GetByName("AnimSets"), setNames);
    for (const std::string& setName : setNames) {
        if (data->animSets.Contains(setName)) {
            LOG_MSG(MSG_BADDATA) << "Duplicate animset name '" << setName << "' !!";
            continue;
        }
        auto* set = new CharAnimSet{setName, {}};
        // The set takes the object over only when Add succeeds; otherwise it is still ours to
        // delete.
        if (!data->animSets.Add(setName, set)) delete set;
    }
    // Added before the fill loop, so an "Idle" field is read even when "AnimSets" does not list
    // it. Without that field the set stays empty and HasAnimSet reports false.
    if (!data->animSets.Contains("Idle")) data->animSets.Add("Idle", new CharAnimSet{"Idle", {}});
    for (auto& [key, set] : data->animSets) {
        (void)key;
        AppendStrings(character.GetByName(set->name), set->animations);
    }

    std::vector<std::string> animationNames;
    AppendStrings(character.GetByName("Animations"), animationNames);
    // Only names listed in "Animations" are loaded. A set may name others, but FindAnimation
    // returns null for them and the element's SetAnimation then changes nothing.
    for (const std::string& animationName : animationNames) {
        if (data->animations.Contains(animationName)) continue;
        CharAnim* animation = LoadAnimation(L, animationName, xFactor, yFactor);
        if (animation && !data->animations.Add(animationName, animation)) delete animation;
    }
    characters_.Add(name, data.release());
    return true;
}

// The caller owns the result. The loading callback runs before the table is looked up, so it is
// also called for a name that yields no animation.
CharAnim* CutsceneCharacterData::LoadAnimation(lua_State* L, const std::string& name, float xFactor, float yFactor)
{
    if (loadingCallback_) loadingCallback_(loadingUser_);
    const LuaObject table = ScriptHelper::GetGlobal(L, name);
    if (!table.IsTable()) return nullptr;

    auto* animation = new CharAnim;
    animation->name = name;
    animation->nextAnim = ScriptHelper::GetTableString(table, "NextAnim", "");
    animation->onClick = ScriptHelper::GetTableString(table, "OnClick", "");
    animation->onClickAnim = ScriptHelper::GetTableString(table, "OnClickAnim", "");
    animation->triggerEvent = ScriptHelper::GetTableString(table, "TriggerEvent", "");
    animation->basePos = Scaled(ScriptHelper::GetTableVec2(table, "BasePos", {0.0f, 0.0f}), xFactor, yFactor);
    AppendStrings(table.GetByName("BipedAnim"), animation->bipedAnims);

    const LuaObject layers = table.GetByName("Layers");
    // Without a "Layers" table the loop body never runs and the animation has no layers, which
    // suits one that only names biped animations.
    for (int i = 1; layers.IsTable(); ++i) {
        const LuaObject entry = layers.GetByIndex(i);
        if (entry.IsNil()) break;
        if (!entry.IsTable()) continue;
        auto layer = std::make_unique<CharAnimLayer>();
        layer->sort = ScriptHelper::GetTableFloat(entry, "Sort", 0.0f);
        layer->offset = Scaled(ScriptHelper::GetTableVec2(entry, "Offset", {0.0f, 0.0f}), xFactor, yFactor);
        layer->wrap = ScriptHelper::GetTableBool(entry, "WrapAnim", true);
        layer->lipSync = ScriptHelper::GetTableBool(entry, "LipSync", false);
        layer->elementId = ScriptHelper::GetTableString(entry, "ElementID", "");
        // A layer without frames is still added, with a frame count of 0, and ShowFrame ignores
        // every index for it.
        if (!ReadFrames(entry.GetByName("Frames"), layer->frames)) {
            layer->frames.clear();
            LOG_MSG(MSG_ERROR) << "No valid animation frames in animation " << name;
        }
        layer->frameCount = static_cast<int32_t>(layer->frames.size());
        if (layer->lipSync && layer->frameCount >= 2) {
            // A throwaway controller tests whether a mouth with this many frames can be set up.
            // Only the count is stored here, since each playing element needs a controller of its
            // own.
            audio::LipSync probe;
            if (probe.SetCurve(layer->frameCount, nullptr)) layer->lipSyncFrames = layer->frameCount;
        }
        animation->layers.push_back(std::move(layer));
    }
    return animation;
}

} // namespace cutscene
