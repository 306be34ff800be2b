// The cursor manager over a recording system pointer and recording pictures: which cursor files
// load, the software cursor settings, the frame protocol of Update and Render, and the cursor
// request list's arbitration.
#include "platform/window_cursor.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/vfs.h"
#include "cur_file_builder.h"
#include "platform/cur_file.h"
#include "platform/mouse.h"
#include "platform/window_handler_sdl.h"
#include "support/test_support.h"


namespace {

std::string& g_windowCursorLog = testsupport::LogCapture::Text();

// Pointer values that are never dereferenced: the recording back end only compares them.
SDL_Cursor* FakeHandle(uintptr_t n) { return reinterpret_cast<SDL_Cursor*>(0x10000 + n * 16); }
// Number 0 is kept for the arrow. Create counts up before it makes a handle, so the first created
// cursor is number 1 (0x10010) and never equals the arrow (0x10000).
SDL_Cursor* const kArrow = FakeHandle(0);

// Keeps the state of an imagined system pointer: which handles were made, which one is set and how
// often, and the display counter. Tests read the fields directly and change trails and large
// before Init.
class RecordingBackend : public SystemCursorBackend {
public:
    SDL_Cursor* Create(const uint8_t*, uint32_t width, uint32_t height, int32_t hotX, int32_t hotY) override
    {
        SDL_Cursor* handle = FakeHandle(++made);
        sizes[handle] = std::to_string(width) + "x" + std::to_string(height);
        hotspots[handle] = std::to_string(hotX) + "," + std::to_string(hotY);
        created.push_back(handle);
        return handle;
    }
    void Destroy(SDL_Cursor* cursor) override
    {
        destroyed.push_back(cursor);
        if (set == cursor) set = nullptr;
    }
    void Set(SDL_Cursor* cursor) override
    {
        set = cursor;
        setCalls.push_back(cursor);
    }
    SDL_Cursor* Get() override { return set; }
    SDL_Cursor* Arrow() override { return kArrow; }
    int32_t Show(bool show) override
    {
        // The pointer counts as shown while the counter is 0 or more, so tests look at its sign
        // and not at its exact value.
        counter += show ? 1 : -1;
        ++showCalls;
        return counter;
    }
    int32_t GetMouseTrails() override { return trails; }
    bool AllowsLargeCursors() override { return large; }

    // The size of the picture a handle was made from ("8x8"); "arrow" for the system arrow.
    std::string SizeOf(SDL_Cursor* cursor) const
    {
        if (cursor == kArrow) return "arrow";
        auto it = sizes.find(cursor);
        // A null or unknown handle gives "none", so a comparison fails with readable text instead
        // of adding an entry to the map.
        return it == sizes.end() ? "none" : it->second;
    }

    uintptr_t made = 0;
    std::map<SDL_Cursor*, std::string> sizes;
    std::map<SDL_Cursor*, std::string> hotspots;
    std::vector<SDL_Cursor*> created;
    std::vector<SDL_Cursor*> destroyed;
    std::vector<SDL_Cursor*> setCalls;
    SDL_Cursor* set = nullptr;
    int32_t counter = 0;
    int showCalls = 0;
    int32_t trails = 0;
    bool large = true;
};

// Draws nothing and records what it was told. It looks images up in the link's own map each time,
// so the link must outlive its sprites, and an image added later is found as well.
class RecordingSprite : public CursorSprite {
public:
    explicit RecordingSprite(const std::map<std::string, std::pair<uint32_t, uint32_t>>& images) : images_(images) {}
    void Setup(const std::string& name, const math::Vec2& uvMin, const math::Vec2& uvMax) override
    {
        image = name;
        this->uvMin = uvMin;
        this->uvMax = uvMax;
    }
    bool HasImage() const override { return images_.count(image) != 0; }
    uint32_t GetImageWidth() const override { return HasImage() ? images_.at(image).first : 0; }
    uint32_t GetImageHeight() const override { return HasImage() ? images_.at(image).second : 0; }
    void SetUV(const math::Vec2& a, const math::Vec2& b) override
    {
        uvMin = a;
        uvMax = b;
    }
    void SetPosition(const math::Vec2& p) override { position = p; }
    void Load(float seconds) override { loads.push_back(seconds); }
    void Render() override { ++renders; }

    std::string image;
    math::Vec2 uvMin, uvMax, position;
    std::vector<float> loads;
    int renders = 0;

private:
    const std::map<std::string, std::pair<uint32_t, uint32_t>>& images_;
};

class RecordingLink : public CursorLink {
public:
    std::unique_ptr<CursorSprite> CreateSprite() override { return std::make_unique<RecordingSprite>(images); }
    void AddSpriteSet(const std::string& file) override { spriteSets.push_back(file); }
    void GetScreenSize(uint32_t& w, uint32_t& h) override
    {
        // Pixel offsets in scripts are divided by this size, so an OffsetX of 8 becomes 8 / 800 =
        // 0.01.
        w = 800;
        h = 600;
    }
    void ResetRenderStates() override { ++resets; }
    // Every PNG stream decodes to a pngSide x pngSide picture of pngBytes bytes.
    bool DecodePng(const uint8_t* data, size_t size, uint32_t& w, uint32_t& h, std::vector<uint8_t>& rgba) override
    {
        // Data without the PNG signature is refused even while pngDecodes is on, so three junk
        // bytes in a .png file never become a cursor.
        if (!pngDecodes || !curfile::HasPngSignature(data, size)) return false;
        w = h = pngSide;
        // The byte count is set apart from the side length, so a test can hand out pixels that do
        // not fit the size. 4 x 4 pixels of 4 bytes need 64.
        rgba.assign(pngBytes, 0x7F);
        return true;
    }

    // Images the renderer can load, with their pixel sizes.
    std::map<std::string, std::pair<uint32_t, uint32_t>> images;
    std::vector<std::string> spriteSets;
    int resets = 0;
    bool pngDecodes = true;
    uint32_t pngSide = 4;
    size_t pngBytes = 4 * 4 * 4;
};

// A cursor file of one side x side picture.
std::vector<uint8_t> CursorFile(uint32_t side)
{
    curtest::Picture picture(side, side, 24);
    return curtest::IconFile(curfile::kTypeCursor, {{picture.Bytes(true), side, side, 0, 0}});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::WriteText(path, std::string(bytes.begin(), bytes.end()));
}

// Gives each test a fresh cursor manager with a recording back end and link. Several tests call
// SetUp again for another round: that replaces the back end, so its fields have to be set
// afterwards, while link with its fields, and dir with its files, stay.
class WindowCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        WindowCursor::ResetForTests();
        auto recording = std::make_unique<RecordingBackend>();
        // The manager takes ownership in SetBackend; this plain pointer only looks at the object
        // and is replaced by the next SetUp.
        backend = recording.get();
        Cursor().SetBackend(std::move(recording));
        Cursor().SetLink(&link);
        input::Mouse::GetInstance().ResetForTests();
        input::Mouse::GetInstance().SetCursorSource([](math::Vec2& p) {
            p = {0.5f, 0.25f};
            return true;
        });
    }
    void TearDown() override
    {
        // The manager still points at link, which dies with the fixture, so it is reset before
        // anything else.
        WindowCursor::ResetForTests();
        CursorRequestList::SetGlobal(nullptr);
        CursorRequestList::SetSystemCursorQuery(nullptr);
        input::Mouse::GetInstance().ResetForTests();
        vfs::VFS::ResetForTests();
        testsupport::LogCapture::Stop();
    }

    static WindowCursor& Cursor() { return WindowCursor::GetInstance(); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) { WriteBytes(dir.File(name), bytes); }
    void WriteScript(const std::string& text) { testsupport::WriteText(dir.File("cursors/cursors.lua"), text); }
    // Null both for an unknown name and for an entry without a picture. The cast holds because
    // RecordingLink makes nothing but RecordingSprite objects.
    RecordingSprite* SpriteOf(const std::string& name)
    {
        WindowCursor::CursorData* entry = Cursor().FindCursor(name);
        return entry ? static_cast<RecordingSprite*>(entry->sprite.get()) : nullptr;
    }

    testsupport::TempDir dir;
    RecordingLink link;
    RecordingBackend* backend = nullptr;
};

TEST_F(WindowCursorTest, InitLoadsAnimatedThenStaticCursorsWithLargeVariantsByTheSystemRule)
{
    for (bool large : {true, false}) {
        SCOPED_TRACE(large ? "large cursors allowed" : "large cursors refused");
        SetUp();
        // After SetUp, because the new back end starts with large cursors allowed.
        backend->large = large;
        Write("cursors/busy.ani", curtest::AniFile({CursorFile(8)}, true, false));
        Write("cursors/Arrow.cur", CursorFile(8));
        Write("cursors/arrow_XL.cur", CursorFile(16));
        Write("cursors/hand.cur", CursorFile(8));
        // A cursor file begins with a six-byte header and this one stops after five.
        Write("cursors/broken.cur", {0, 0, 2, 0, 1});
        Write("cursors/readme.txt", {'x'});

        Cursor().Init();

        EXPECT_FALSE(Cursor().IsDisabled());
        // The four are busy, arrow, hand and broken. The _XL file is a variant of arrow and not an
        // entry, and the text file is skipped.
        EXPECT_EQ(Cursor().GetCursorCount(), 4u);
        EXPECT_EQ(Cursor().FindCursor("arrow_xl"), nullptr);
        ASSERT_NE(Cursor().FindCursor("ARROW"), nullptr);
        // The entry keeps the name arrow either way; only the file behind its picture changes, 16
        // x 16 from the _XL file or 8 x 8 from the plain one.
        EXPECT_EQ(backend->SizeOf(Cursor().FindCursor("arrow")->systemCursor), large ? "16x16" : "8x8");
        EXPECT_EQ(Cursor().FindCursor("broken")->systemCursor, nullptr);
        EXPECT_NE(g_windowCursorLog.find("Unable to load cursor cursors/broken.cur"), std::string::npos);
        // The animation is listed first: it becomes current and default, and is set.
        EXPECT_EQ(Cursor().GetCurrent()->name, "busy");
        EXPECT_EQ(Cursor().GetDefault()->name, "busy");
        EXPECT_EQ(backend->set, Cursor().GetCurrent()->systemCursor);
        EXPECT_GE(backend->counter, 0);

        // An entry without a system cursor falls back to the default's.
        Cursor().SelectCursor("Broken", false);
        EXPECT_EQ(Cursor().GetCurrent()->name, "broken");
        EXPECT_EQ(backend->set, Cursor().FindCursor("busy")->systemCursor);
        TearDown();
    }
}

TEST_F(WindowCursorTest, DemoDataLoadsItsCursor)
{
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    link.images["cursors/arrow.png"] = {12, 17};
    Cursor().Init();
    ASSERT_NE(Cursor().FindCursor("arrow"), nullptr);
    SDL_Cursor* arrow = Cursor().FindCursor("arrow")->systemCursor;
    // The decoder here gives only 4 x 4 pictures, so this size does not come from a decoded PNG.
    EXPECT_EQ(backend->SizeOf(arrow), "12x17");
    EXPECT_EQ(backend->hotspots[arrow], "0,0");
    EXPECT_EQ(backend->set, arrow);
    EXPECT_EQ(link.spriteSets, std::vector<std::string>{"cursors/sprites.lua"});
    EXPECT_TRUE(Cursor().HasSoftwareCursors());
    // The demo prefers its drawn pointer and lets the player switch back.
    EXPECT_TRUE(Cursor().IsSoftwareMode());
    EXPECT_TRUE(Cursor().GetAllowToggle());
    EXPECT_EQ(g_windowCursorLog.find("[MSG_ERROR]"), std::string::npos) << g_windowCursorLog;
    EXPECT_EQ(g_windowCursorLog.find("[MSG_WARNING]"), std::string::npos) << g_windowCursorLog;
}

TEST_F(WindowCursorTest, WithoutCursorFilesPicturesGiveEntriesAndTheArrowShows)
{
    // Three bytes that are no PNG. The files still give entries under their names, so the pictures
    // need not decode for that.
    Write("cursors/point.png", {1, 2, 3});
    Write("cursors/grab.png", {1, 2, 3});
    Cursor().Init();
    EXPECT_EQ(Cursor().GetCursorCount(), 2u);
    EXPECT_EQ(Cursor().GetCurrent()->name, "grab"); // listings are sorted
    // An entry is current although nothing became the default, and with no system cursor to set,
    // the arrow is used.
    EXPECT_EQ(Cursor().GetDefault(), nullptr);
    EXPECT_EQ(backend->set, kArrow);
    EXPECT_EQ(g_windowCursorLog.find("No valid cursors loaded!!"), std::string::npos);

    WindowCursor::ResetForTests();
    SetUp();
    // dir outlives the second SetUp, so the pictures are still there and have to be removed.
    std::filesystem::remove_all(dir.File("cursors"));
    Cursor().Init();
    EXPECT_EQ(Cursor().GetCurrent(), nullptr);
    EXPECT_NE(g_windowCursorLog.find("No valid cursors loaded!!"), std::string::npos);
    EXPECT_EQ(backend->set, kArrow);
}

TEST_F(WindowCursorTest, PngPicturesAreDecodedThroughTheRenderer)
{
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
    // The entry gives no size (0, 0), so the decoder's counts. Its hotspot 9,1 lies outside a 4 x
    // 4 picture and is pulled in to 3,1: x is cut to 4 - 1, y already fits.
    Write("pointers/modern.cur", curtest::IconFile(curfile::kTypeCursor, {{png, 0, 0, 9, 1}}));
    Write("pointers/plain.png", png);

    struct Case {
        const char* label;
        const char* file;
        bool decodes;
        size_t bytes;
        const char* expected; // "size@hotspot", or empty when nothing loads
    };
    const Case cases[] = {
        {"PNG inside a cursor file keeps its hotspot inside", "pointers/modern.cur", true, 64, "4x4@3,1"},
        {"a bare PNG points with its top-left corner", "pointers/plain.png", true, 64, "4x4@0,0"},
        {"the decoder refuses", "pointers/plain.png", false, 64, ""},
        {"the decoder's pixels do not match its size", "pointers/modern.cur", true, 60, ""},
    };
    for (const Case& c : cases) {
        link.pngDecodes = c.decodes;
        link.pngBytes = c.bytes;
        SDL_Cursor* cursor = Cursor().LoadCursorFile(c.file);
        if (*c.expected == 0) {
            EXPECT_EQ(cursor, nullptr) << c.label;
            continue;
        }
        ASSERT_NE(cursor, nullptr) << c.label;
        EXPECT_EQ(backend->SizeOf(cursor) + "@" + backend->hotspots[cursor], c.expected) << c.label;
    }
    Cursor().SetLink(nullptr);
    EXPECT_EQ(Cursor().LoadCursorFile("pointers/plain.png"), nullptr);
}

TEST_F(WindowCursorTest, SettingsAndPointerTrailsChooseSoftwareCursors)
{
    struct Case {
        const char* settings;
        bool withImage;
        int32_t trails;
        bool software;
        bool allowToggle;
    };
    // ForceCursors turns software cursors on and takes the toggle away, even next to
    // PreferCursors. PreferCursors turns them on and allows the toggle unless AllowToggle = false.
    // AllowToggle alone changes no mode. Pointer trails of 2 act like ForceCursors, while 1 counts
    // as no trails.
    const Case cases[] = {
        {"", true, 0, false, false},
        {"PreferCursors = true", true, 0, true, true},
        {"ForceCursors = true", true, 0, true, false},
        {"ForceCursors = true, PreferCursors = true", true, 0, true, false},
        {"PreferCursors = true, AllowToggle = false", true, 0, true, false},
        {"AllowToggle = true", true, 0, false, true},
        {"", true, 2, true, false},
        {"AllowToggle = true", true, 2, true, false},
        {"", true, 1, false, false},
        {"PreferCursors = true", false, 2, false, false}, // no image: the settings are not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + " trails " + std::to_string(c.trails));
        SetUp();
        backend->trails = c.trails;
        link.images["cursors/arrow.png"] = {32, 32};
        Write("cursors/arrow.cur", CursorFile(8));
        // Without an image the entry gets Image = '' but the settings stay in the script, so the
        // last case shows that neither PreferCursors nor trails of 2 can turn software mode on
        // with nothing to draw.
        WriteScript(std::string("Cursors = { { Name = 'arrow', Image = '") + (c.withImage ? "cursors/arrow.png" : "") +
                    "' } }\nSettings = { " + c.settings + " }\n");
        Cursor().Init();
        EXPECT_EQ(Cursor().HasSoftwareCursors(), c.withImage);
        EXPECT_EQ(Cursor().IsSoftwareMode(), c.software);
        EXPECT_EQ(Cursor().GetAllowToggle(), c.allowToggle);
        // Software mode hides the system pointer at once (nothing was updated yet).
        EXPECT_EQ(Cursor().IsSystemCursorShown(), !c.software);
        EXPECT_EQ(backend->counter >= 0, !c.software);
        TearDown();
    }
}

TEST_F(WindowCursorTest, ScriptEntriesSetPicturesHotspotsAndClips)
{
    link.images["cursors/arrow.png"] = {64, 32};
    link.images["cursors/hand.png"] = {16, 16};
    Write("cursors/arrow.cur", CursorFile(8));
    Write("cursors/hand.cur", CursorFile(8));
    Write("cursors/wait.cur", CursorFile(8));
    testsupport::WriteText(dir.File("cursors/sprites.lua"), "Sprites = {}\n");
    // Two entries that work, then one whose picture is missing, one that names no loaded cursor,
    // one without a name and one that is no table.
    WriteScript(R"(
Cursors = {
  { Name = 'arrow', Image = 'cursors/arrow.png', OffsetX = 8, OffsetY = 6, ClipX = 48, ClipY = 40 },
  { Name = 'hand', Image = 'cursors/hand.png' },
  { Name = 'wait', Image = 'cursors/missing.png' },
  { Name = 'ghost', Image = 'cursors/hand.png' },
  { Image = 'cursors/hand.png' },
  'not a table',
}
)");
    Cursor().Init();

    EXPECT_EQ(link.spriteSets, std::vector<std::string>{"cursors/sprites.lua"});
    RecordingSprite* arrow = SpriteOf("arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->image, "cursors/arrow.png");
    // 8 and 6 pixels on the 800 x 600 screen are both 0.01. The pointer position comes in the same
    // fractions, so the two can be subtracted.
    EXPECT_FLOAT_EQ(Cursor().FindCursor("arrow")->hotspot.x, 8.0f / 800.0f);
    EXPECT_FLOAT_EQ(Cursor().FindCursor("arrow")->hotspot.y, 6.0f / 600.0f);
    // The clip inside the picture cuts it; the one past its height leaves the full height.
    EXPECT_FLOAT_EQ(arrow->uvMax.x, 0.75f);
    // ClipX 48 of 64 pixels gives the 0.75 above. ClipY 40 is more than the 32 rows of the
    // picture, so it has no effect.
    EXPECT_FLOAT_EQ(arrow->uvMax.y, 1.0f);
    ASSERT_NE(SpriteOf("hand"), nullptr);
    EXPECT_FLOAT_EQ(SpriteOf("hand")->uvMax.x, 1.0f);
    EXPECT_NE(g_windowCursorLog.find("Cursor entry 'ghost' is not defined"), std::string::npos);
    EXPECT_NE(g_windowCursorLog.find("cursors/missing.png"), std::string::npos);
    EXPECT_TRUE(Cursor().HasSoftwareCursors());

    // Without a renderer there is nothing to draw the pictures with.
    SetUp();
    // SetUp has installed the link, so it is taken out afterwards and before Init. The script from
    // the first part is still in dir.
    Cursor().SetLink(nullptr);
    Write("cursors/arrow.cur", CursorFile(8));
    Cursor().Init();
    EXPECT_FALSE(Cursor().HasSoftwareCursors());
    EXPECT_EQ(SpriteOf("arrow"), nullptr);
}

TEST_F(WindowCursorTest, SoftwareModeFollowsTheFrameProtocol)
{
    link.images["cursors/arrow.png"] = {32, 32};
    Write("cursors/arrow.cur", CursorFile(8));
    WriteScript("Cursors = { { Name = 'arrow', Image = 'cursors/arrow.png', OffsetX = 80, OffsetY = 60 } }\n");
    Cursor().Init();
    ASSERT_FALSE(Cursor().IsSoftwareMode());
    RecordingSprite* sprite = SpriteOf("arrow");
    ASSERT_NE(sprite, nullptr);

    // Hardware mode: the system cursor is set again each frame, nothing is drawn.
    const size_t setsBefore = backend->setCalls.size();
    Cursor().Update(0.1f);
    Cursor().Update(0.1f); // a second update in the same frame does nothing
    EXPECT_EQ(backend->setCalls.size(), setsBefore + 1);
    // Render ends the frame even when it draws nothing, and that is what lets the next Update act
    // again.
    Cursor().Render();
    EXPECT_EQ(sprite->renders, 0);

    // Switching on inside an updated frame waits for the next frame's update.
    Cursor().Update(0.1f);
    Cursor().SetSoftwareMode(true);
    // The software cursor is on, but the system pointer is hidden only by the next frame's Update,
    // so for this frame both are up.
    EXPECT_TRUE(Cursor().IsSystemCursorShown());
    Cursor().Render();
    EXPECT_EQ(sprite->renders, 1);
    EXPECT_EQ(link.resets, 1);
    // The hotspot is taken off the pointer position, so that the picture's active point sits on
    // it: 0.5 - 80 / 800 = 0.4 and 0.25 - 60 / 600 = 0.15.
    EXPECT_FLOAT_EQ(sprite->position.x, 0.5f - 0.1f);
    EXPECT_FLOAT_EQ(sprite->position.y, 0.25f - 0.1f);
    Cursor().Update(0.25f);
    // Ignored like the second update in hardware mode, or loads would hold two steps. The 0.1
    // steps are missing from it because no sprite is advanced in hardware mode.
    Cursor().Update(0.25f);
    EXPECT_FALSE(Cursor().IsSystemCursorShown());
    EXPECT_LT(backend->counter, 0);
    EXPECT_TRUE(Cursor().IsSoftwareCursorShown());
    EXPECT_EQ(sprite->loads, std::vector<float>{0.25f});

    // The player's plain system cursor stops the drawing.
    Cursor().SetCustomCursors(false);
    Cursor().Render();
    EXPECT_EQ(sprite->renders, 1);
    Cursor().SetCustomCursors(true);

    // Switching off brings the system pointer back.
    Cursor().SetSoftwareMode(false);
    EXPECT_TRUE(Cursor().IsSystemCursorShown());
    EXPECT_GE(backend->counter, 0);
    Cursor().Render();
    EXPECT_EQ(sprite->renders, 1);

    // Switching on outside an updated frame hides the pointer at once.
    Cursor().SetSoftwareMode(true);
    // No Update has run since the last Render, unlike at the first switch, so the change need not
    // wait.
    EXPECT_FALSE(Cursor().IsSystemCursorShown());
    EXPECT_LT(backend->counter, 0);
}

TEST_F(WindowCursorTest, SelectCursorAppliesOnlyWhereTheSystemCursorIsInUse)
{
    Write("cursors/arrow.cur", CursorFile(8));
    Write("cursors/hand.cur", CursorFile(16));

    Cursor().SelectCursor("hand", false);
    EXPECT_EQ(Cursor().GetCurrent(), nullptr); // disabled before Init

    Cursor().Init();
    SDL_Cursor* hand = Cursor().FindCursor("hand")->systemCursor;
    Cursor().SelectCursor("HAND", false);
    EXPECT_EQ(Cursor().GetCurrent()->name, "hand");
    EXPECT_EQ(backend->set, hand);

    const size_t sets = backend->setCalls.size();
    // Choosing the current entry again sets nothing unless the second argument forces it, which
    // the next call does.
    Cursor().SelectCursor("hand", false);
    EXPECT_EQ(backend->setCalls.size(), sets);
    Cursor().SelectCursor("hand", true);
    EXPECT_EQ(backend->setCalls.size(), sets + 1);
    Cursor().SelectCursor("nothing", true);
    EXPECT_EQ(Cursor().GetCurrent()->name, "hand");

    Cursor().SetCustomCursors(false);
    Cursor().SelectCursor("arrow", false);
    EXPECT_EQ(Cursor().GetCurrent()->name, "hand");

    // In software mode the entry changes but the system pointer is left alone.
    Cursor().SetCustomCursors(true);
    Cursor().SetSoftwareMode(true);
    Cursor().SelectCursor("arrow", false);
    EXPECT_EQ(Cursor().GetCurrent()->name, "arrow");
    EXPECT_EQ(backend->set, hand);
}

TEST_F(WindowCursorTest, TearDownDestroysEachCursorOnceAndInitLoadsThemAgain)
{
    Write("cursors/arrow.cur", CursorFile(8));
    Write("cursors/hand.cur", CursorFile(8));
    Cursor().Init();
    // A copy, since the back end's list grows with the reload. Handle numbers are never used
    // twice, so an old handle can be told from a new one.
    const std::vector<SDL_Cursor*> first = backend->created;
    ASSERT_EQ(first.size(), 2u);

    Cursor().TearDown();
    EXPECT_TRUE(Cursor().IsDisabled());
    std::vector<SDL_Cursor*> destroyed = backend->destroyed;
    // The order of destruction does not matter. Comparing whole lists finds a cursor destroyed
    // twice as well as one left over.
    std::sort(destroyed.begin(), destroyed.end());
    std::vector<SDL_Cursor*> made = first;
    std::sort(made.begin(), made.end());
    EXPECT_EQ(destroyed, made);
    EXPECT_EQ(Cursor().GetCursorCount(), 2u);
    const size_t sets = backend->setCalls.size();
    Cursor().Update(0.1f);
    Cursor().SelectCursor("hand", true);
    EXPECT_EQ(backend->setCalls.size(), sets);

    // A reload: the entries stay and get fresh cursors; no destroyed one is ever set again.
    Cursor().Init();
    EXPECT_EQ(backend->created.size(), 4u);
    EXPECT_EQ(Cursor().GetDefault()->name, "arrow");
    // Starts at the calls made since TearDown; the earlier ones used the old handles while they
    // still existed.
    for (size_t i = sets; i < backend->setCalls.size(); ++i) {
        for (SDL_Cursor* gone : first) EXPECT_NE(backend->setCalls[i], gone);
    }
    EXPECT_EQ(backend->set, Cursor().GetCurrent()->systemCursor);
}

// A list that records what its hooks see.
class RecordingList : public CursorRequestList {
public:
    std::vector<std::string> chosen;
    std::vector<std::string> overrides;

protected:
    // Records only and does not call the base class. The current cursor still changes in the tests
    // below, so passing the choice to WindowCursor does not depend on this hook.
    void OnChosen(Definition* d) override { chosen.push_back(d->name); }
    void ApplyOverride(Definition* d) override { overrides.push_back(d->name); }
};

TEST_F(WindowCursorTest, RequestListPicksPriorityThenTheLaterRequest)
{
    struct Req {
        int32_t id;
        bool priority;
    };
    // For the cases below, later means the position in the definition list, not the time of the
    // request: asking for 3 and then 2 gives wait.
    struct Case {
        const char* label;
        std::vector<Req> requests;
        const char* expected;
    };
    // Definitions in list order: arrow 1 (default), hand 2, wait 3.
    const Case cases[] = {
        {"plain requests: the later in the list", {{3, false}, {2, false}}, "wait"},
        {"priority beats a later plain request", {{2, true}, {3, false}}, "hand"},
        {"two priority requests: the later in the list", {{3, true}, {2, true}}, "wait"},
        {"nothing requested on a fresh list: the default", {}, "arrow"},
        {"unknown ids are ignored", {{7, true}, {-1, true}}, "arrow"},
    };
    for (const Case& c : cases) {
        // A new list per case, because a list remembers its active cursor and that would affect
        // the next choice.
        RecordingList list;
        list.AddDefinition("arrow", 1);
        list.AddDefinition("hand", 2);
        list.AddDefinition("wait", 3);
        list.SetDefaultId(1);
        // The last argument is off, so requests only pile up until Resolve.
        for (const Req& r : c.requests) list.Request(r.id, r.priority, false);
        // Forced, because the case without requests would otherwise give false and choose nothing.
        EXPECT_TRUE(list.Resolve(true)) << c.label;
        ASSERT_FALSE(list.chosen.empty()) << c.label;
        EXPECT_EQ(list.chosen.back(), c.expected) << c.label;
        // A round uses up all its requests, so a cursor has to be asked for again to count in the
        // next one.
        for (const auto& r : list.GetRequests()) EXPECT_EQ(r.state, CursorRequestList::kStateNone) << c.label;
    }
}

TEST_F(WindowCursorTest, RequestListResolvesOnlyChangesAndAppliesThroughTheCursorManager)
{
    Write("cursors/arrow.cur", CursorFile(8));
    Write("cursors/hand.cur", CursorFile(8));
    Cursor().Init();

    RecordingList list;
    EXPECT_FALSE(list.Resolve(true)); // an empty list
    list.AddDefinition("arrow", 1);
    list.AddDefinition("hand", 2);
    // A definition is refused with null when its name is taken, whatever the case of its letters,
    // or when its id is.
    EXPECT_EQ(list.AddDefinition("Hand", 5), nullptr);
    EXPECT_EQ(list.AddDefinition("other", 2), nullptr);
    list.SetDefaultId(1);

    EXPECT_FALSE(list.Resolve(false)); // nothing asked
    list.RequestByName("HAND", false, false);
    EXPECT_TRUE(list.IsDirty());
    EXPECT_TRUE(list.Resolve(false));
    EXPECT_EQ(Cursor().GetCurrent()->name, "hand");

    // The same winner again changes nothing; an unknown name asks for the default.
    list.RequestByName("hand", false, false);
    list.Resolve(false);
    // OnChosen runs for a change of winner only, so the second request for hand leaves one record.
    EXPECT_EQ(list.chosen.size(), 1u);
    list.RequestByName("no such cursor", false, true);
    EXPECT_EQ(list.chosen.back(), "arrow");
    EXPECT_EQ(Cursor().GetCurrent()->name, "arrow");

    // With no request left and a cursor active, the first request becomes active.
    list.Request(2, false, true);
    // Request(2) was resolved at once and is used up, so this forced round has no requests. The
    // choice falls back from hand to arrow, which is both the first entry and the default here.
    list.Resolve(true);
    EXPECT_EQ(list.chosen.back(), "arrow");

    // The player's plain system cursor: the override hook gets the definition instead.
    CursorRequestList::SetSystemCursorQuery([] { return true; });
    list.Request(2, true, true);
    EXPECT_EQ(list.overrides, std::vector<std::string>{"hand"});
    // hand wins the round but goes to ApplyOverride, so the manager keeps arrow.
    EXPECT_EQ(Cursor().GetCurrent()->name, "arrow");
    CursorRequestList::SetSystemCursorQuery(nullptr);
    list.Request(1, true, true);
    EXPECT_EQ(Cursor().GetCurrent()->name, "arrow");

    // The global forms act only on an installed list.
    CursorRequestList::RequestDefaultGlobal();
    CursorRequestList::UpdateGlobal();
    const size_t chosen = list.chosen.size();
    CursorRequestList::SetGlobal(&list);
    list.Request(2, false, false);
    CursorRequestList::UpdateGlobal();
    EXPECT_EQ(list.chosen.back(), "hand");
    CursorRequestList::RequestDefaultGlobal();
    EXPECT_EQ(list.chosen.back(), "arrow");
    // One choice from UpdateGlobal and one from RequestDefaultGlobal, which resolves at once
    // without an update.
    EXPECT_EQ(list.chosen.size(), chosen + 2);

    list.Clear();
    EXPECT_TRUE(list.GetRequests().empty());
    // With no definitions neither the name nor a default can be found, so no cursor becomes active
    // (-1).
    list.RequestByName("hand", true, true);
    EXPECT_EQ(list.GetActiveIndex(), -1);
}

TEST_F(WindowCursorTest, WindowHandlerLoadsNamedCursorsThroughTheManagerOnce)
{
    Write("cursors/arrow.cur", CursorFile(8));
    Write("pointers/spot.cur", CursorFile(16));
    {
        // SDL only compares the recording back end's handles with its own, and finds none.
        WindowHandlerSDL window;
        Cursor().Init();
        // Init loads the cursors folder only; pointers/spot.cur is not created until it is asked
        // for by name.
        ASSERT_EQ(backend->created.size(), 1u);
        // The second round must find the handle kept from the first, so the count rises from 1 to
        // 2 and no further.
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(window.SetCursorByName("pointers/spot.cur"));
            EXPECT_TRUE(window.SetCursorByName("pointers/none.cur"));
        }
        ASSERT_EQ(backend->created.size(), 2u);
        EXPECT_EQ(backend->SizeOf(backend->created[1]), "16x16");

        // SDL's pointer follows the display counter's sign (the offscreen driver has no cursor
        // pictures, but it keeps the visibility).
        SystemCursorBackend sdl;
        // The counter starts at 0. Two hides take it to -2, so one show (-1) leaves the pointer
        // hidden and only the second (0) brings it back.
        EXPECT_EQ(sdl.Show(false), -1);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
        EXPECT_EQ(sdl.Show(false), -2);
        EXPECT_EQ(sdl.Show(true), -1);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
        EXPECT_EQ(sdl.Show(true), 0);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
        Cursor().Shutdown();
    }
}

} // namespace
