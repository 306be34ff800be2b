// Biped animation sets: the ".sbp" reader, the binary form and the pack, each reader's refusals,
// and the bone sampling the instance poses with.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "app/game_rms.h"
#include "core/load_progress.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "scene/bones/biped_animation_set.h"
#include "support/null_window_handler.h"
#include "support/test_support.h"

namespace {

using bones::BipedAnimation;
using bones::BipedAnimationSet;

// Gives each test an empty temporary data folder and a log it can search. The graphics, file
// system and script state is global, so it is reset around each test to keep one from affecting
// the next.
class BipedSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx::ResetForTests();
        // Width and height differ, so dividing by the wrong one shows up in the sampling results.
        gfx::SetScreenSize(1000, 500);
        // From here on, relative names such as "anim/walker.sbp" are looked up in the temporary
        // folder.
        vfs::VFS::GetInstance().SetDataRoot(data_.Path());
        script::ScriptHelper::ResetForTests();
    }
    // Runs before data_ is destroyed, so the file system lets go of the folder before it
    // disappears.
    void TearDown() override
    {
        vfs::VFS::ResetForTests();
        gfx::ResetForTests();
        util::LoadProgress::ResetForTests();
    }

    void WriteData(const std::string& name, const std::string& text) { data_.Write(name, text); }
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // Built from an iterator range because binary forms contain zero bytes, at which a C
        // string would end.
        WriteData(name, std::string(bytes.begin(), bytes.end()));
    }

    testsupport::TempDir data_;
    testsupport::ScopedLogCapture log_;
};

// Two bones of different lengths: "arm" (3 frames) and "leg" (1 frame).
BipedAnimation* BipedSetTestAnimation(const std::string& name)
{
    // The caller becomes the owner: the tests either wrap the result in a unique_ptr or hand it to
    // Add.
    auto* anim = new BipedAnimation;
    anim->name = name;
    BipedAnimation::Bone arm;
    arm.name = "arm";
    arm.hash = static_cast<int32_t>(num::HashName("arm"));
    arm.defaultImage = "arm.png";
    arm.height = 1.25f;
    // Different keys, one of them negative, show a swapped pair or a lost sign after a round trip.
    arm.sortLeft = 3;
    arm.sortRight = -4;
    for (int i = 0; i < 3; ++i) {
        BipedAnimation::Frame f;
        f.rotation = 10.0f * static_cast<float>(i);
        f.x = static_cast<float>(i);
        f.y = -2.5f;
        // Only the middle frame is hidden, so the flags have to survive frame by frame.
        f.flags = i == 1 ? 0 : 1;
        arm.frames.push_back(f);
    }
    arm.frameCount = 3;
    // Keeps the default image, height and keys, and has fewer frames than the arm, which forces
    // the writer to pad it.
    BipedAnimation::Bone leg;
    leg.name = "leg";
    leg.hash = static_cast<int32_t>(num::HashName("leg"));
    BipedAnimation::Frame f;
    f.rotation = 45.0f;
    f.x = 7.0f;
    f.flags = 1;
    leg.frames.push_back(f);
    leg.frameCount = 1;
    anim->bones = {arm, leg};
    anim->boneCount = 2;
    // Must equal the longest bone's count, here the arm's.
    anim->frameCount = 3;
    anim->duration = 0.1f;
    // Worked out by hand from the frames above: x from 0 to the leg's 7, y from the arm's -2.5 to
    // the leg's 0. Change these along with the frames.
    anim->boundsMin = {0.0f, -2.5f};
    anim->boundsMax = {7.0f, 0.0f};
    return anim;
}

// Uses EXPECT because the fatal ASSERT macros only compile in functions that return void.
std::vector<uint8_t> BipedSetTestForm(const BipedAnimation& anim)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(BipedAnimationSet::WriteAnimationBin(anim, bytes));
    return bytes;
}

// Overwrites four bytes in the machine's own byte order. memcpy allows any offset, aligned or not,
// but nothing checks the range: at + 4 must not pass the end.
void BipedSetTestPutInt(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

TEST_F(BipedSetTest, LuaSourceReadsBonesFramesAndDefaults)
{
    // Covers the gaps a source may have: an empty frame, a missing right key, an entry that is not
    // a table and a bone without frames.
    WriteData("anim/walker.sbp", R"(
AnimationData = {
  { Name = "Arm", Height = 2.5, DefaultImg = "arm", DefaultsortL = 4, DefaultsortR = -1,
    Frames = { { Pos = {10, -20}, Rot = -90, Visible = false }, { Pos = {-30, 40}, Rot = -450 }, {} } },
  { Name = "Leg", DefaultsortL = 7, Frames = { { Rot = 15 } } },
  "not a bone",
  { Name = "Empty" },
}
)");
    BipedAnimationSet set{BipedAnimationSet::EmptyTag{}};
    set.AddAnimationLua("anim/walker.sbp");
    // The name is the file name without folder and extension, and lookups ignore case. The source
    // keeps the whole path.
    const BipedAnimation* anim = set.Find("WALKER");
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->name, "walker");
    EXPECT_EQ(anim->source, "anim/walker.sbp");
    // The string entry still takes up a place, so the bones after it keep their index from the
    // source.
    ASSERT_EQ(anim->boneCount, 4);
    EXPECT_EQ(anim->frameCount, 3);
    // The length comes from the longest bone: 3 frames of a thirtieth of a second each.
    EXPECT_FLOAT_EQ(anim->duration, 3 * 0.033333335f);
    // The smallest and largest coordinates over the frames. The empty frame counts as (0, 0),
    // which lies inside this box.
    EXPECT_FLOAT_EQ(anim->boundsMin.x, -30.0f);
    EXPECT_FLOAT_EQ(anim->boundsMin.y, -20.0f);
    EXPECT_FLOAT_EQ(anim->boundsMax.x, 10.0f);
    EXPECT_FLOAT_EQ(anim->boundsMax.y, 40.0f);

    const BipedAnimation::Bone& arm = anim->bones[0];
    EXPECT_EQ(arm.hash, static_cast<int32_t>(num::HashName("arm")));
    EXPECT_EQ(arm.defaultImage, "arm");
    EXPECT_FLOAT_EQ(arm.height, 2.5f);
    EXPECT_EQ(arm.sortLeft, 4);
    EXPECT_EQ(arm.sortRight, -1);
    ASSERT_EQ(arm.frameCount, 3);
    // 360 is added once: -90 becomes 270, -450 only -90.
    EXPECT_FLOAT_EQ(arm.frames[0].rotation, 270.0f);
    EXPECT_FLOAT_EQ(arm.frames[1].rotation, -90.0f);
    EXPECT_EQ(arm.frames[0].flags, 0);
    EXPECT_EQ(arm.frames[1].flags, 1);
    // A frame that doesn't mention visibility is visible.
    EXPECT_EQ(arm.frames[2].flags, 1);
    EXPECT_FLOAT_EQ(arm.frames[2].x, 0.0f);

    const BipedAnimation::Bone& leg = anim->bones[1];
    EXPECT_EQ(leg.sortRight, 7) << "a missing right key takes the left one";
    // An entry that is not a table becomes a bone with hash 0 and no frames.
    EXPECT_EQ(anim->bones[2].hash, 0);
    EXPECT_EQ(anim->bones[2].frameCount, 0);
    EXPECT_EQ(anim->bones[3].frameCount, 0);
    EXPECT_TRUE(log_.Contains("Bone Empty in animation walker has no animations!"));
    EXPECT_EQ(anim->FindBone(0), &anim->bones[2]) << "the first bone of that hash";
}

TEST_F(BipedSetTest, LuaSourceFailuresAndTheProgressCallback)
{
    int calls = 0;
    util::LoadProgress& progress = util::LoadProgress::GetInstance();
    // The count is raised before the comparison, so the callback returns true each time.
    progress.SetCallback([](void* user) { return ++*static_cast<int*>(user) > 0; }, &calls);
    progress.SetTracking(true);
    WriteData("anim/broken.sbp", "AnimationData = {");
    WriteData("anim/nodata.sbp", "Other = 1");
    BipedAnimationSet set{BipedAnimationSet::EmptyTag{}};
    // Three ways to fail: this file does not parse, the next runs but never sets AnimationData,
    // and the absolute path is refused by name. Only the second gets as far as running, hence one
    // progress call.
    set.AddAnimationLua("anim/broken.sbp");
    EXPECT_TRUE(log_.Contains("Unable to load biped data anim/broken.sbp!"));
    set.AddAnimationLua("anim/nodata.sbp");
    set.AddAnimationLua("/etc/passwd.sbp");
    EXPECT_TRUE(log_.Contains("Refused biped data name /etc/passwd.sbp"));
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(calls, 1) << "only the file that ran reports progress";
}

TEST_F(BipedSetTest, BinaryFormRoundTripsAndPadsShortBones)
{
    std::unique_ptr<BipedAnimation> source(BipedSetTestAnimation("dance"));
    const std::vector<uint8_t> bytes = BipedSetTestForm(*source);
    // A header of 40 bytes, then per bone 136 bytes and 16 for each frame. Both bones take 3
    // frames although the leg has one: 40 + 2 * 184 = 408.
    ASSERT_EQ(bytes.size(), 40u + 2u * (136u + 3u * 16u));
    EXPECT_EQ(std::memcmp(bytes.data(), "bpib", 4), 0);

    BipedAnimationSet set{BipedAnimationSet::EmptyTag{}};
    // The animation's name is taken from the file name given here.
    ASSERT_TRUE(set.AddAnimationBin("anim/dance.bpp", bytes.data(), bytes.size()));
    const BipedAnimation* anim = set.Find("dance");
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->source, "anim/dance.bpp");
    EXPECT_FLOAT_EQ(anim->duration, 0.1f);
    EXPECT_FLOAT_EQ(anim->boundsMax.x, 7.0f);
    EXPECT_FLOAT_EQ(anim->boundsMin.y, -2.5f);
    ASSERT_EQ(anim->boneCount, 2);
    const BipedAnimation::Bone& arm = anim->bones[0];
    EXPECT_EQ(arm.hash, source->bones[0].hash);
    EXPECT_EQ(arm.defaultImage, "arm.png");
    EXPECT_FLOAT_EQ(arm.height, 1.25f);
    EXPECT_EQ(arm.sortLeft, 3);
    EXPECT_EQ(arm.sortRight, -4);
    ASSERT_EQ(arm.frameCount, 3);
    // Compares the raw bytes of the three frames, so these values must come through the file form
    // without any rounding.
    EXPECT_EQ(std::memcmp(arm.frames.data(), source->bones[0].frames.data(), 3 * 16), 0);
    // Every binary bone has the header's count; the one-frame bone repeats its last frame.
    const BipedAnimation::Bone& leg = anim->bones[1];
    ASSERT_EQ(leg.frameCount, 3);
    for (const BipedAnimation::Frame& f : leg.frames) {
        EXPECT_FLOAT_EQ(f.rotation, 45.0f);
        EXPECT_FLOAT_EQ(f.x, 7.0f);
        EXPECT_EQ(f.flags, 1);
    }
    EXPECT_EQ(anim->FindBone(source->bones[1].hash), &anim->bones[1]);

    // A name already taken keeps the first animation.
    EXPECT_FALSE(set.AddAnimationBin("bganim/DANCE.bpp", bytes.data(), bytes.size()));
    EXPECT_TRUE(log_.Contains("+Animation bganim/DANCE.bpp already exists as dance"));
}

TEST_F(BipedSetTest, BinaryReaderRefusesBadHeadersCountsAndNames)
{
    std::unique_ptr<BipedAnimation> source(BipedSetTestAnimation("x"));
    // A valid form of 408 bytes. Each case damages a fresh copy in one place, so a refusal can
    // have only one cause.
    const std::vector<uint8_t> good = BipedSetTestForm(*source);
    // Offset 32 holds the frame count and 36 the bone count. Three bones would need 40 + 3 * 184 =
    // 592 bytes, and four frames 40 + 2 * 200 = 440, both more than the 408 present. Keeping 39
    // bytes leaves the header one short.
    const struct {
        const char* what;
        size_t at;   // where to write value (SIZE_MAX: nothing)
        int32_t value;
        size_t keep; // bytes kept (0: all)
        const char* message;
    } cases[] = {
        {"magic", 0, 0x62697063, 0, "invalid magic or version ID"},
        {"word 8", 4, 7, 0, "invalid magic or version ID"},
        {"version", 8, 3, 0, "invalid magic or version ID"},
        {"short header", SIZE_MAX, 0, 39, "invalid magic or version ID"},
        {"negative bones", 36, -1, 0, "has bad counts"},
        {"bones over the cap", 36, BipedAnimationSet::kMaxBones + 1, 0, "has bad counts"},
        {"negative frames", 32, -1, 0, "has bad counts"},
        {"frames over the cap", 32, BipedAnimationSet::kMaxFrames + 1, 0, "has bad counts"},
        {"one more bone than bytes", 36, 3, 0, "is cut short"},
        {"one byte short", SIZE_MAX, 0, good.size() - 1, "is cut short"},
        {"frames past the end", 32, 4, 0, "is cut short"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        if (c.at != SIZE_MAX) BipedSetTestPutInt(bytes, c.at, c.value);
        if (c.keep) bytes.resize(c.keep);
        BipedAnimationSet set{BipedAnimationSet::EmptyTag{}};
        // Empties the log so that the message found below comes from this case.
        log_.Clear();
        EXPECT_FALSE(set.AddAnimationBin("x.bpp", bytes.data(), bytes.size())) << c.what;
        EXPECT_TRUE(set.IsEmpty()) << c.what;
        EXPECT_TRUE(log_.Contains(c.message)) << c.what << ": " << log_.Text();
    }
    // Names must end inside their 64-byte fields: bone name, then image name.
    for (size_t field : {size_t{40}, size_t{40 + 68}}) {
        std::vector<uint8_t> bytes = good;
        // Fills the whole field and leaves no room for the ending zero. Reading it as a C string
        // would run on into the bytes after it.
        std::memset(bytes.data() + field, 'a', 64);
        BipedAnimationSet set{BipedAnimationSet::EmptyTag{}};
        EXPECT_FALSE(set.AddAnimationBin("x.bpp", bytes.data(), bytes.size())) << field;
        EXPECT_TRUE(set.IsEmpty());
    }
    BipedAnimationSet set{BipedAnimationSet::EmptyTag{}};
    // A null buffer is refused even when the size given is large enough for a header.
    EXPECT_FALSE(set.AddAnimationBin("x.bpp", nullptr, 100));
}

TEST_F(BipedSetTest, BinaryFilesComeBeforeSourcesOfTheSameName)
{
    std::unique_ptr<BipedAnimation> source(BipedSetTestAnimation("hero"));
    // Both files are called "hero" but have two bones and one, so the bone count tells which was
    // read.
    WriteBytes("anim/hero.bpp", BipedSetTestForm(*source));
    WriteData("anim/hero.sbp", "AnimationData = { { Name = \"only\", Frames = { {} } } }");
    WriteData("bganim/tree.sbp", "AnimationData = { { Name = \"trunk\", Frames = { {}, {} } } }");
    BipedAnimationSet set{BipedAnimationSet::EmptyTag{}};
    log_.Clear();
    // Picks up files from both anim and bganim, as the count of 2 shows.
    EXPECT_TRUE(set.AddAll());
    EXPECT_EQ(set.GetCount(), 2u);
    ASSERT_NE(set.Find("hero"), nullptr);
    EXPECT_EQ(set.Find("hero")->boneCount, 2) << "the binary form wins";
    EXPECT_EQ(set.Find("hero")->source, "anim/hero.bpp");
    ASSERT_NE(set.Find("tree"), nullptr);
    EXPECT_EQ(set.Find("tree")->frameCount, 2);
    EXPECT_FALSE(log_.Contains("already exists")) << "the source is skipped silently";

    // A broken source still lets the rest load, but the run is not clean.
    WriteData("anim/zz_broken.sbp", "AnimationData = {");
    BipedAnimationSet again{BipedAnimationSet::EmptyTag{}};
    // False means that at least one file failed, not that the set is empty: the two good
    // animations are still added.
    EXPECT_FALSE(again.AddAll());
    EXPECT_EQ(again.GetCount(), 2u);
}

TEST_F(BipedSetTest, PackRoundTripsThroughDiskAndData)
{
    BipedAnimationSet set{BipedAnimationSet::EmptyTag{}};
    EXPECT_FALSE(set.SavePAK(data_.File("empty.pak"))) << "an empty set writes no pack";
    EXPECT_FALSE(std::filesystem::exists(data_.File("empty.pak")));
    // Added in reverse name order, so the sorted order in the file has to come from the writer.
    set.Add("b_walk", BipedSetTestAnimation("b_walk"));
    set.Add("a_wave", BipedSetTestAnimation("a_wave"));
    const std::string path = data_.File("anim/mega.pak");
    // Creates the folder up front, so saving the pack does not depend on it being made elsewhere.
    std::filesystem::create_directories(data_.File("anim"));
    ASSERT_TRUE(set.SavePAK(path));
    // No temporary file may be left beside the finished pack.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(util::ReadWholeFile(path, bytes));
    // A pack is a 12-byte header, then for each entry 68 bytes and its binary form of 408: 12 + 2
    // * 476 = 964.
    const size_t form = 40 + 2 * (136 + 3 * 16);
    ASSERT_EQ(bytes.size(), 12 + 2 * (68 + form));
    EXPECT_EQ(std::memcmp(bytes.data(), "BGIB", 4), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 12), "a_wave") << "written in name order";

    // The same file reached in two ways: by its full path on disk and by its name under the data
    // root.
    for (const std::string& name : {path, std::string("anim/mega.pak")}) {
        BipedAnimationSet loaded{BipedAnimationSet::EmptyTag{}};
        ASSERT_TRUE(loaded.LoadPAK(name)) << name;
        EXPECT_EQ(loaded.GetCount(), 2u);
        ASSERT_NE(loaded.Find("a_wave"), nullptr);
        // The leg comes back with 3 frames because the pack stores the padded binary form.
        EXPECT_EQ(loaded.Find("b_walk")->bones[1].frameCount, 3);
        // An animation from a pack has the entry's name as its source, not the path of the pack.
        EXPECT_EQ(loaded.Find("b_walk")->source, "b_walk");
    }
    BipedAnimationSet missing{BipedAnimationSet::EmptyTag{}};
    // The two kinds of path also fail with different messages: a relative name is reported as
    // missing from the archive, a full path as a file.
    EXPECT_FALSE(missing.LoadPAK("anim/none.pak"));
    EXPECT_TRUE(log_.Contains("Unable to load pak file anim/none.pak from archive!"));
    EXPECT_FALSE(missing.LoadPAK(data_.File("none.pak")));
    EXPECT_TRUE(log_.Contains("Unable to load Pak file " + data_.File("none.pak")));
}

TEST_F(BipedSetTest, PackReaderRefusesBrokenChainsAndSkipsBadEntries)
{
    BipedAnimationSet source{BipedAnimationSet::EmptyTag{}};
    source.Add("one", BipedSetTestAnimation("one"));
    source.Add("two", BipedSetTestAnimation("two"));
    std::vector<uint8_t> good;
    ASSERT_TRUE(source.WritePAK(good));
    // Start of the second entry: 12 + 68 + 408 = 488. The entry's size field lies 64 bytes further
    // on, after its name.
    const size_t second = 12 + 68 + (40 + 2 * (136 + 3 * 16));

    // In the last three cases the first entry is whole and could be read, yet nothing is added:
    // the chain of entries is checked to its end before any of them counts. Keeping second + 67
    // bytes cuts the second entry's header one byte short.
    const struct {
        const char* what;
        size_t at;
        int32_t value;
        size_t keep;
        const char* message;
    } refused[] = {
        {"magic", 0, 0x42494743, 0, "Error in PAK File Magic #"},
        {"short header", SIZE_MAX, 0, 11, "Error in PAK File Magic #"},
        {"version", 4, 3, 0, "Error in PAK Version #"},
        {"count over the cap", 8, static_cast<int32_t>(BipedAnimationSet::kMaxPackEntries + 1), 0, "too large"},
        {"one entry more than there is", 8, 3, 0, "cut short at entry 2"},
        {"entry size past the end", second + 64, 1 << 30, 0, "cut short at entry 1"},
        {"entry header cut", SIZE_MAX, 0, second + 67, "cut short at entry 1"},
    };
    for (const auto& c : refused) {
        std::vector<uint8_t> bytes = good;
        if (c.at != SIZE_MAX) BipedSetTestPutInt(bytes, c.at, c.value);
        if (c.keep) bytes.resize(c.keep);
        BipedAnimationSet set{BipedAnimationSet::EmptyTag{}};
        log_.Clear();
        EXPECT_FALSE(set.LoadPAKFromMemory("p", bytes.data(), bytes.size())) << c.what;
        EXPECT_TRUE(set.IsEmpty()) << c.what << " adds nothing";
        EXPECT_TRUE(log_.Contains(c.message)) << c.what << ": " << log_.Text();
    }

    // A bad entry costs only itself: an unended name, then a broken animation.
    std::vector<uint8_t> bytes = good;
    // Overwrites the first entry's whole name field, so it has no ending zero.
    std::memset(bytes.data() + 12, 'n', 64);
    // Spoils the first byte of the second entry's form, right after its 68-byte header, so its
    // magic no longer matches.
    bytes[second + 68] = 'X';
    BipedAnimationSet set{BipedAnimationSet::EmptyTag{}};
    // True although nothing was added: the result speaks for the chain of entries, not for what
    // they hold. Callers that need animations must check the set itself.
    EXPECT_TRUE(set.LoadPAKFromMemory("p", bytes.data(), bytes.size()));
    EXPECT_TRUE(set.IsEmpty());
    // Entries are in name order, so with only the second one spoiled, "one" survives and "two" is
    // skipped.
    bytes = good;
    bytes[second + 68] = 'X';
    EXPECT_TRUE(set.LoadPAKFromMemory("p", bytes.data(), bytes.size()));
    EXPECT_EQ(set.GetCount(), 1u);
    EXPECT_NE(set.Find("one"), nullptr);
}

TEST_F(BipedSetTest, APackReadAndWrittenAgainIsTheSamePack)
{
    // One animation; its duration (the first fixed value of its form) is patched per case.
    const size_t duration = 12 + 68 + 12;
    // The file stores thousandths as whole numbers, while memory holds a float. The largest
    // int32_t becomes 2147483648 as a float, which no longer fits, so writing has to stop at the
    // limit to give the same value back.
    const struct {
        int32_t value;
        int32_t written;  // what the first write makes of it
    } cases[] = {
        {9, 9},  // 0.009 is 8.9999996 x 1000 as a float: truncation alone wrote 8
        {-9, -9},
        {1, 1},
        {999999, 999999},
        {16777217, 16777216},  // the same float as 16777216: written as that once, then kept
        {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
        {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        BipedAnimationSet source{BipedAnimationSet::EmptyTag{}};
        source.Add("one", BipedSetTestAnimation("one"));
        std::vector<uint8_t> pack;
        ASSERT_TRUE(source.WritePAK(pack));
        // Patched in the bytes and not set on the animation, so the first step tested is the
        // reading.
        BipedSetTestPutInt(pack, duration, c.value);

        BipedAnimationSet first{BipedAnimationSet::EmptyTag{}};
        ASSERT_TRUE(first.LoadPAKFromMemory("p", pack.data(), pack.size()));
        ASSERT_EQ(first.GetCount(), 1u);
        std::vector<uint8_t> once, twice;
        ASSERT_TRUE(first.WritePAK(once));
        int32_t written = 0;
        std::memcpy(&written, once.data() + duration, 4);
        EXPECT_EQ(written, c.written);
        BipedAnimationSet second{BipedAnimationSet::EmptyTag{}};
        ASSERT_TRUE(second.LoadPAKFromMemory("p", once.data(), once.size()));
        ASSERT_TRUE(second.WritePAK(twice));
        // Whatever the first write rounds, the second must change nothing more, or a pack would
        // drift each time it is saved.
        EXPECT_EQ(twice, once);
    }
}

TEST_F(BipedSetTest, NamesWithADotKeepTheirNameThroughAPack)
{
    // The reader takes an entry's base name, so "hero.walk" is written as "hero.walk.bpp".
    const std::string fits(59, 'a');
    BipedAnimationSet source{BipedAnimationSet::EmptyTag{}};
    // The longest name here has 57 + 2 = 59 characters. With ".bpp" that makes 63, and the ending
    // zero fills the 64-byte field exactly.
    for (const std::string& name : {std::string("hero.walk"), std::string("plain"), fits.substr(0, 57) + ".b"}) {
        source.Add(name, BipedSetTestAnimation(name));
    }
    std::vector<uint8_t> pack, again;
    ASSERT_TRUE(source.WritePAK(pack));
    BipedAnimationSet copy{BipedAnimationSet::EmptyTag{}};
    ASSERT_TRUE(copy.LoadPAKFromMemory("p", pack.data(), pack.size()));
    EXPECT_EQ(copy.GetCount(), 3u);
    // Without the added extension, the reader would take ".walk" for one and call the animation
    // "hero".
    EXPECT_NE(copy.Find("hero.walk"), nullptr);
    EXPECT_NE(copy.Find(fits.substr(0, 57) + ".b"), nullptr);
    ASSERT_TRUE(copy.WritePAK(again));
    // Byte for byte the same, so the extension is added once and does not pile up over repeated
    // saves.
    EXPECT_EQ(again, pack);

    // An entry whose base name holds a dot and could not be written back with its extension
    // is refused: 60 characters and ".bpp" do not fit the 64-byte field with its end.
    const std::string tooLong = fits.substr(0, 58) + ".b";
    // Any valid form will do, because the name comes from the first argument of AddAnimationBin
    // and not from the bytes.
    std::vector<uint8_t> form = BipedSetTestForm(*copy.Find("plain"));
    // The ".c" is taken off as the extension, which leaves the 60-character name with its dot.
    EXPECT_FALSE(copy.AddAnimationBin(tooLong + ".c", form.data(), form.size()));
    EXPECT_TRUE(log_.Contains("has a name a pack cannot hold"));
    // Here the base name is 59 characters without a dot, so it needs no extension in the pack and
    // fits.
    EXPECT_TRUE(copy.AddAnimationBin(fits.substr(0, 58) + "b.c", form.data(), form.size()));
}

TEST_F(BipedSetTest, FrameLookupAndSampling)
{
    BipedAnimation::Bone bone;
    for (int i = 0; i < 10; ++i) {
        BipedAnimation::Frame f;
        f.x = 100.0f * static_cast<float>(i);
        f.y = 50.0f * static_cast<float>(i);
        // Only frame 4 is turned, so sampling between 3 and 4 has two different directions to
        // blend.
        f.rotation = i == 4 ? 90.0f : 0.0f;
        bone.frames.push_back(f);
    }
    bone.frameCount = 10;
    // With looping, 12 becomes 12 - 10 = 2; without it, the index stops at the last frame, 9. A
    // negative index gives frame 0 even when looping, so -3 does not count back to 7.
    const struct {
        int32_t index;
        bool loop;
        int32_t frame;
    } lookups[] = {{12, true, 2}, {12, false, 9}, {10, true, 0}, {9, true, 9}, {0, false, 0}, {-3, true, 0}};
    for (const auto& c : lookups) {
        const BipedAnimation::Frame* f = bone.LookupFrame(c.index, c.loop);
        ASSERT_NE(f, nullptr);
        // The distance from the first element is the index of the frame returned.
        EXPECT_EQ(f - bone.frames.data(), c.frame) << c.index << " " << c.loop;
    }

    // Screen 1000 x 500: x is divided by the width and taken in height units.
    math::Vec2 p, d;
    // Time 3.25 is a quarter of the way from frame 3 to frame 4: x = 325 pixels, or 0.1625, and y
    // = 162.5 pixels, or 162.5 / 500 = 0.325.
    ASSERT_TRUE(bone.Sample(3.25f, p, d, true));
    EXPECT_NEAR(p.x, 325.0f / 1000.0f * 0.5f, 1e-6f);
    EXPECT_NEAR(p.y, 162.5f / 500.0f, 1e-6f);
    // A quarter of frame 4's direction (right) blended into frame 3's (up), then normalised.
    const math::Vec2 up = math::DirectionFromAngle(0.0f), right = math::DirectionFromAngle(90.0f);
    // Directions are blended as vectors, not as angles, so the sum is shorter than 1 and has to be
    // normalised. A quarter of the way does not mean 22.5 degrees.
    math::Vec2 expected = up + (right - up) * 0.25f;
    expected.Normalize();
    EXPECT_NEAR(d.x, expected.x, 1e-6f);
    EXPECT_NEAR(d.y, expected.y, 1e-6f);
    EXPECT_NEAR(d.Length(), 1.0f, 1e-5f);

    BipedAnimation::Bone empty;
    // A bone without frames gives null here and false from Sample, so callers must check before
    // using the pose.
    EXPECT_EQ(empty.LookupFrame(0, true), nullptr);
    EXPECT_FALSE(empty.Sample(1.0f, p, d, true));
}

TEST_F(BipedSetTest, DemoWaverReadsAndItsPicturesHaveSources)
{
    // The menu's figure, read as the pack tool reads it; every bone picture is drawn from an
    // SVG of the same name under tools/uiart/data/.
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    BipedAnimationSet set{BipedAnimationSet::EmptyTag{}};
    log_.Clear();
    set.AddAnimationLua("anim/menu_waver.sbp");
    const BipedAnimation* anim = set.Find("menu_waver");
    ASSERT_NE(anim, nullptr) << log_.Text();
    EXPECT_GE(anim->boneCount, 5);
    EXPECT_LE(anim->boneCount, 8);
    EXPECT_GE(anim->frameCount, 20);
    EXPECT_LE(anim->frameCount, 40);
    for (const BipedAnimation::Bone& bone : anim->bones) {
        // Every bone has to cover the whole animation, with none falling back on a shorter frame
        // list of its own.
        EXPECT_EQ(bone.frameCount, anim->frameCount) << bone.name;
        // The name must be longer than its four-character extension. With a shorter one, size() -
        // 4 below would wrap around to a huge number.
        ASSERT_GT(bone.defaultImage.size(), 4u) << bone.name;
        const std::string svg = bone.defaultImage.substr(0, bone.defaultImage.size() - 4) + ".svg";
        EXPECT_TRUE(std::filesystem::exists(testsupport::SourceDir() + "/tools/uiart/data/" + svg)) << svg;
    }
    EXPECT_FALSE(log_.Contains("has no animations"));
}

} // namespace

namespace {

// Just enough application for the set to find the save folder its cached pack goes to.
class BipedStartApp : public GameApp {
public:
    // Needs no real window, and puts its log file in the folder the test provides.
    explicit BipedStartApp(const std::string& folder)
        : GameApp(new testsupport::NullWindowHandler, 0, folder + "/zel.log")
    {
        // Gives the application its save folder, from which the path of the cached pack is built.
        gameRms_ = std::make_unique<GameRMS>(folder, "biped_test.rms");
    }
    // Resets the logger, which is global, so it does not keep using a log file in a folder the
    // test is about to remove.
    ~BipedStartApp() override { util::Logger::GetInstance().ResetForTests(); }
    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "biped_test.rms"; }
    // Mounts nothing, so data files are read only from the test's own data folder.
    void MountArchives() override {}
};

// The first bone of "walk" in a set built the way the game builds it at start.
std::string BipedStartBone()
{
    // The default constructor does all the loading, and may write the cached pack as well. Each
    // call therefore acts as one fresh start of the game.
    BipedAnimationSet set;
    const BipedAnimation* walk = set.Find("walk");
    // A missing animation or one without bones gives a text no test bone uses, so a failed
    // comparison shows what happened.
    return walk && !walk->bones.empty() ? walk->bones[0].name : std::string("(none)");
}

} // namespace

TEST_F(BipedSetTest, StartReadsThePackThenTheCachedPackThenTheSources)
{
    // Declared before the application, so the folder is still there when the application is
    // destroyed.
    testsupport::TempDir save;
    BipedStartApp application(save.Path());
    // Asked for only once the application exists, because the path lies in its save folder.
    const std::string cache = BipedAnimationSet::GetCachePackPath();
    ASSERT_EQ(cache, save.Path() + "/" + BipedAnimationSet::kCachePackFile);
    // Rewrites the same source file with another bone name. That name then tells which of the
    // three places a start read from.
    auto source = [&](const char* bone) {
        WriteData("anim/walk.sbp", std::string("AnimationData = { { Name = \"") + bone + "\", Frames = { {} } } }");
    };

    // Sources only: they are read, and the cached pack is written from them.
    source("from_source");
    EXPECT_EQ(BipedStartBone(), "from_source");
    ASSERT_TRUE(std::filesystem::exists(cache));

    // The cached pack comes before the sources.
    source("edited");
    EXPECT_EQ(BipedStartBone(), "from_source");

    // The game's own pack comes before both.
    BipedAnimationSet shipped{BipedAnimationSet::EmptyTag{}};
    shipped.Add("walk", BipedSetTestAnimation("walk"));
    std::vector<uint8_t> pack;
    ASSERT_TRUE(shipped.WritePAK(pack));
    // Its first bone is "arm", unlike any name written to the source file.
    WriteBytes(BipedAnimationSet::kPackFile, pack);
    EXPECT_EQ(BipedStartBone(), "arm");

    // A broken cached pack falls back to the sources, which write the cache again.
    std::filesystem::remove(data_.File(BipedAnimationSet::kPackFile));
    testsupport::WriteText(cache, "broken");
    EXPECT_EQ(BipedStartBone(), "edited");
    BipedAnimationSet rewritten{BipedAnimationSet::EmptyTag{}};
    // Reading the file back directly shows that it was really replaced; a start alone could have
    // got "edited" from the sources again.
    ASSERT_TRUE(rewritten.LoadPAK(cache));
    ASSERT_NE(rewritten.Find("walk"), nullptr);
    EXPECT_EQ(rewritten.Find("walk")->bones[0].name, "edited");
}
