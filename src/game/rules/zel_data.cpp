/*
 * Turns the entries of the game's Lua data files into records and answers the look-ups that need
 * more than a name. For the keyed tables, each ParseEntry fills one new record and gives it to
 * Keep, which either stores it under its name or deletes it. The upgrade table makes a second pass
 * in OnLoaded, once its entries are in, to add up uses along each group's levels. The anchor
 * offsets stand apart: they have no keys, are held by value and are read straight through a
 * ReadLua cursor. Look-ups scan in list order, so the order of entries in a file decides which of
 * several matches wins.
 */
#include "game/rules/zel_data.h"

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/write_lua.h"
#include "hst/data/hst_data_table.h"
#include "hst/world/hst_action_list.h"

using hst::ReadInt;
using hst::ReadName;
using hst::ReadNameList;
using hst::ReadNamedValues;
using hst::ReadText;
using script::LuaObject;

// ---- Services ----------------------------------------------------------------------------------

void ZELServiceData::ParseEntry(const LuaObject& entry)
{
    // Ownership passes to Keep at the end. An empty or taken name makes it delete the record, so
    // info must not be touched after that call.
    auto* info = new ZELServiceInfo;
    info->name = ReadName(entry, "Name");
    info->tag = ReadName(entry, "Tag");
    info->itemSequence = ReadNamedValues(entry, "ItemSequence");
    info->minLevel = ReadInt(entry, "MinLevel", 1);
    info->sequenceRequirement = ReadInt(entry, "SequenceRequirement", 0);
    info->serviceProp = ReadName(entry, "ServiceProp");
    info->newLogic = ReadName(entry, "NewLogic");
    info->waitSprite = ReadText(entry, "WaitSprite");
    Keep(info->name.GetName(), info);
}

// ---- Upgrade progression -----------------------------------------------------------------------

void ZELUpgradeProgressData::ParseEntry(const LuaObject& entry)
{
    auto* info = new ZELUpgradeProgressInfo;
    info->name = ReadText(entry, "Name");
    info->baseProps = ReadNamedValues(entry, "BaseProps");
    info->upgradeLevel = ReadInt(entry, "UpgradeLevel", 0);
    info->usesRequired = ReadInt(entry, "UsesRequired", 0);
    info->keyword = ReadName(entry, "Keyword");
    info->group = ReadName(entry, "Group");
    // Such a record never reaches Keep, so it has to be deleted here. Dropping a level also cuts
    // its group's chain in OnLoaded, and the levels above it then keep a total of 0.
    if (info->upgradeLevel == 0 || info->usesRequired == 0 || info->keyword.IsEmpty()) {
        delete info;
        return;
    }
    Keep(info->name, info);
}

// Runs after the whole file is read, so the levels of a group may stand in any order in it. Uses
// of 5, 10 and 20 for levels 1 to 3 give totals of 5, 15 and 35. Load calls this through the
// derived type without a virtual call, so it must stay accessible to the base template.
void ZELUpgradeProgressData::OnLoaded()
{
    for (ZELUpgradeProgressInfo* first : GetList()) {
        if (first->upgradeLevel != 1) continue;
        int32_t total = first->usesRequired;
        first->totalUsesRequired = total;
        for (int32_t level = 2; level <= kMaxLevel; ++level) {
            // Records are the table's own; FindLevel hands them out read-only.
            auto* next = const_cast<ZELUpgradeProgressInfo*>(FindLevel(first->group.GetName(), level));
            // A gap ends the chain: with levels 1, 2 and 4 present, level 4 is not reached and its
            // total stays 0.
            if (!next) break;
            total += next->usesRequired;
            next->totalUsesRequired = total;
        }
    }
}

// The result points at the table's own record, so it is good only until the next Load, which
// deletes the records.
const ZELUpgradeProgressInfo* ZELUpgradeProgressData::FindLevel(const std::string& group, int32_t level) const
{
    // Hashed once ahead of the scan, and cast because the stored hashes are compared as signed
    // numbers.
    const auto hash = static_cast<int32_t>(num::HashName(group, true));
    for (const ZELUpgradeProgressInfo* info : GetList()) {
        if (info->group.GetHash() == hash && info->upgradeLevel == level) return info;
    }
    return nullptr;
}

// Only the names in the base props are matched; the value beside a prop plays no part.
std::string ZELUpgradeProgressData::FindGroupOfProp(const std::string& prop) const
{
    const num::HashedName name(prop);
    for (const ZELUpgradeProgressInfo* info : GetList()) {
        if (info->baseProps.Find(name)) return info->group.GetName();
    }
    return std::string();
}

// ---- Hair colours ------------------------------------------------------------------------------

num::ColorARGB ZELHairColorData::MakeColor(int32_t r, int32_t g, int32_t b)
{
    // Alpha fills the top byte, then red, green and blue: 255, 128, 0 gives 0xFFFF8000. Values
    // outside 0 to 255 wrap instead of clamping, so 256 becomes 0 and -1 becomes 255.
    return 0xFF000000u | (static_cast<uint32_t>(r) & 0xFFu) << 16 | (static_cast<uint32_t>(g) & 0xFFu) << 8 |
           (static_cast<uint32_t>(b) & 0xFFu);
}

void ZELHairColorData::ParseEntry(const LuaObject& entry)
{
    auto* info = new ZELHairColorInfo;
    info->name = ReadText(entry, "Name");
    info->actors = ReadNameList(entry, "Actors");
    info->dyedActors = ReadNameList(entry, "DyedActors");
    // A component left out counts as 0, so an entry with none of the three is opaque black.
    info->color = MakeColor(ReadInt(entry, "R", 0), ReadInt(entry, "G", 0), ReadInt(entry, "B", 0));
    Keep(info->name, info);
}

// Adds to what out already holds without clearing it, and a colour shared by two matching records
// appears twice.
void ZELHairColorData::GetColorsForActor(const std::string& actor, std::vector<num::ColorARGB>& out, bool dyed) const
{
    for (const ZELHairColorInfo* info : GetList()) {
        if ((dyed ? info->dyedActors : info->actors).Contains(actor)) out.push_back(info->color);
    }
}

// ---- Mini-games and the metagame room ----------------------------------------------------------

void ZELMinigameData::ParseEntry(const LuaObject& entry)
{
    auto* info = new ZELMinigameInfo;
    info->name = ReadText(entry, "Name");
    info->type = ReadText(entry, "Type");
    info->baseUIPanel = ReadText(entry, "BaseUIPanel");
    info->uiPanel = ReadText(entry, "UIPanel");
    info->cursor = ReadText(entry, "Cursor");
    info->tutorialTip = ReadText(entry, "TutorialTip");
    info->partFX = ReadText(entry, "PartFX");
    info->soundFX = ReadText(entry, "SoundFX");
    info->timeout = ReadInt(entry, "Timeout", 0);
    info->rewardScore = ReadInt(entry, "RewardScore", 0);
    info->parameters = ReadText(entry, "Parameters");
    Keep(info->name, info);
}

math::Vec2 ZELMinigameActorData::ParseEyePos(const std::string& text)
{
    // Trimmed, so that a blank between two separators ("{0.3, 0.45} ") is no third piece.
    const std::vector<std::string> pieces = num::Split(text, "[{,;|}]", true);
    // The comma is a separator, so a decimal comma fails: "0,3;0,45" falls into four pieces and
    // gives the centre. A blank does not separate, so "0.3 0.45" is one piece and gives the centre
    // too.
    if (pieces.size() != 2) return math::Vec2(0.5f, 0.5f);
    return math::Vec2(num::ParseFloatC(pieces[0]), num::ParseFloatC(pieces[1]));
}

void ZELMinigameActorData::ParseEntry(const LuaObject& entry)
{
    auto* info = new ZELMinigameActorInfo;
    info->name = ReadText(entry, "Name");
    info->prefix = ReadText(entry, "Prefix");
    info->headFaceImg1 = ReadText(entry, "HeadFaceImg1");
    info->headFaceImg2 = ReadText(entry, "HeadFaceImg2");
    info->eyePos = ParseEyePos(ReadText(entry, "EyePos"));
    info->hairBackImg1 = ReadText(entry, "HairBackImg1");
    info->hairBackImg2 = ReadText(entry, "HairBackImg2");
    info->hairStrandImg1 = ReadText(entry, "HairStrandImg1");
    info->hairStrandImg2 = ReadText(entry, "HairStrandImg2");
    info->backImg = ReadText(entry, "BackImg");
    info->footImg = ReadText(entry, "FootImg");
    Keep(info->name, info);
}

void ZELMinigameCursorData::ParseEntry(const LuaObject& entry)
{
    auto* info = new ZELMinigameCursorInfo;
    info->name = ReadText(entry, "Name");
    info->offsetX = ReadInt(entry, "OffsetX", 0);
    info->offsetY = ReadInt(entry, "OffsetY", 0);
    Keep(info->name, info);
}

void ZELMetagameData::ParseEntry(const LuaObject& entry)
{
    auto* info = new ZELMetagameInfo;
    info->name = ReadText(entry, "Name");
    info->layerHidden = ReadText(entry, "LayerHidden");
    info->layerRevealed = ReadText(entry, "LayerRevealed");
    info->layerActive = ReadText(entry, "LayerActive");
    info->price = ReadInt(entry, "Price", 0);
    Keep(info->name, info);
}

// ---- Animation modifiers -----------------------------------------------------------------------

void ZELAnimModData::ParseModifiers(const std::string& text,
                                    std::map<std::string, std::pair<std::string, std::string>>& out)
{
    std::vector<std::string> entries;
    // The comma between an entry's two texts lies inside its brackets, so it does not split the
    // entry.
    hst::SplitParamList(text, entries);
    for (const std::string& entry : entries) {
        num::NamedStringList parsed;
        num::ParseNameWithList(entry, parsed);
        // A bad entry costs only itself; the ones after it are still read.
        if (parsed.values.size() != 2) {
            LOG_MSG(MSG_BADDATA) << "Modifier entry: " << entry << " doesn't have 2 parameters";
            continue;
        }
        // Underscores are added until the key is free, so no pair replaces an earlier one:
        // hair[a,b] followed by hair[c,d] is stored as hair and hair_. Keys already in out when
        // the call begins count as taken.
        std::string key = parsed.name.GetName();
        while (out.count(key) != 0) key += '_';
        out.emplace(std::move(key), std::make_pair(parsed.values[0], parsed.values[1]));
    }
}

void ZELAnimModData::ParseOverrides(const std::string& text, std::map<std::string, std::string>& out)
{
    num::NamedValueList items;
    num::SplitNamedValues(text, items);
    for (const num::NamedValue& item : items) out[item.name.GetName()] = item.value;
}

void ZELAnimModData::ParseEntry(const LuaObject& entry)
{
    const std::string animation = ReadText(entry, "Animation");
    const std::string modifiers = ReadText(entry, "Modifier");
    num::NamedValueList overrides;
    num::SplitNamedValues(ReadText(entry, "Override"), overrides);
    // Modifiers are judged by their raw text but overrides by the parsed list. Text whose modifier
    // entries are all rejected therefore still yields a record, with an empty modifier map.
    if (animation.empty() || (modifiers.empty() && overrides.empty())) return;

    auto* info = new ZELAnimModInfo;
    info->animation = num::HashedName(animation);
    ParseModifiers(modifiers, info->modifiers);
    for (const num::NamedValue& item : overrides) info->overrides[item.name.GetName()] = item.value;
    Keep(animation, info);
}

// ---- Anchor offsets ----------------------------------------------------------------------------

ZELAnchorOffsets& ZELAnchorOffsets::Get()
{
    static ZELAnchorOffsets offsets;
    // The initialiser of a local static runs once, so the file is read on the first call only.
    // Load returns nothing, hence the comma expression that supplies the value.
    static const bool loaded = (offsets.Load(), true);
    (void)loaded;
    return offsets;
}

void ZELAnchorOffsets::Load()
{
    list_.clear();
    script::ReadLua reader;
    if (!reader.Open(kFile) || !reader.PushTable(kTable)) return;
    const int count = reader.GetTableSize();
    for (int i = 0; i < count; ++i) {
        // A failed push leaves nothing to pop, so the entry is skipped without PopTable. After a
        // successful push, the pop below must come before the next index is pushed.
        if (!reader.PushTableIndex(i)) continue;
        ZELAnchorOffsetInfo info;
        std::string text;
        reader.GetVec2("b", info.offsetB, math::Vec2(0.0f, 0.0f));
        reader.GetVec2("h", info.offsetH, math::Vec2(0.0f, 0.0f));
        reader.GetString("a", text, std::string());
        info.animation = num::HashedName(text);
        reader.GetString("d", text, std::string());
        info.direction = num::HashedName(text);
        reader.GetString("p", text, std::string());
        info.pose = num::HashedName(text);
        reader.PopTable();

        const bool mirror = num::EqualsNoCase(info.direction.GetName(), "rightface");
        // Stores a copy, so info can be turned into the mirror below without changing the record
        // just added.
        list_.push_back(info);
        if (mirror) {
            // Only the horizontal parts change sign: an offset of (12, -30) becomes (-12, -30).
            // The mirror directly follows its source in the list, so Find prefers it to a
            // "leftface" entry written later in the file, while one written earlier wins over the
            // mirror.
            info.direction = num::HashedName("leftface");
            info.offsetB.x = -info.offsetB.x;
            info.offsetH.x = -info.offsetH.x;
            list_.push_back(std::move(info));
        }
    }
    reader.PopTable();
}

// The pointer leads into the vector itself, so it must not be kept across a Load, which clears and
// refills the list.
const ZELAnchorOffsetInfo* ZELAnchorOffsets::Find(int32_t animation, int32_t direction, int32_t pose) const
{
    for (const ZELAnchorOffsetInfo& info : list_) {
        if (info.animation.GetHash() == animation && info.direction.GetHash() == direction &&
            info.pose.GetHash() == pose) {
            return &info;
        }
    }
    return nullptr;
}
