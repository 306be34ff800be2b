/*
 * Builds the mouse cursors from the data's cursor folder and shows one of them, either as the SDL
 * pointer or as a sprite drawn at the pointer position. Init loads the files into named entries,
 * makes the system pointer visible, lets the Lua script attach sprites to those entries and then
 * sets the current cursor. Per frame, Update prepares the active kind of cursor and Render draws
 * the sprite; Render also clears the flag that lets the next Update run. CursorRequestList sits on
 * top: it gathers requests by id, and Resolve passes the winner's name to SelectCursor. TearDown
 * frees the system cursors and sets disabled_, after which selecting, updating and drawing do
 * nothing until the next Init.
 */
#include "platform/window_cursor.h"

#include <SDL.h>

#include <algorithm>
#include <new>
#include <set>

#include "core/file_io.h"
#include "core/log.h"
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/state_holder.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "platform/cur_file.h"
#include "platform/mouse.h"
#include "platform/system_functions.h"
#include "platform/window_handler_sdl.h"

namespace {

const char* const kCursorFolder = "cursors";
const char* const kCursorScript = "cursors/cursors.lua";
const char* const kCursorSprites = "cursors/sprites.lua";
// A back end whose counter never reaches the wanted side must not hang the frame.
constexpr int kMaxShowSteps = 64;
// Decoded PNG pictures larger than this are not made into pointers.
constexpr uint32_t kMaxPngCursorSide = 1024;

bool EndsWithNoCase(const std::string& text, const std::string& tail)
{
    // The length check comes first because the subtraction below would wrap around for a text
    // shorter than the tail.
    if (text.size() < tail.size()) return false;
    return num::ToLowerCopy(text.substr(text.size() - tail.size())) == num::ToLowerCopy(tail);
}

// Adapts the singleton's member function to the plain function pointer that the window handler
// takes. A cursor loaded this way is not entered in the manager's set, so TearDown does not free
// it.
SDL_Cursor* LoadForWindowHandler(const std::string& fileName)
{
    return WindowCursor::GetInstance().LoadCursorFile(fileName);
}

// Not owned. A list that is destroyed while installed clears this pointer itself.
CursorRequestList* g_requestList = nullptr;
CursorRequestList::SystemCursorQuery g_systemCursorQuery = nullptr;

} // namespace

// ---- SDL back end ------------------------------------------------------------------------

SDL_Cursor* SystemCursorBackend::Create(const uint8_t* rgba, uint32_t width, uint32_t height, int32_t hotspotX,
                                        int32_t hotspotY)
{
    // The surface borrows the caller's pixels instead of copying them, so rgba must stay alive
    // until SDL_CreateColorCursor has returned. Rows are tightly packed: a picture 32 pixels wide
    // has a pitch of 128 bytes.
    if (!rgba || width == 0 || height == 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), static_cast<int>(width),
                                                              static_cast<int>(height), 32,
                                                              static_cast<int>(width * 4), SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        LOG_MSG(MSG_ERROR) << "Unable to make a cursor picture: " << SDL_GetError();
        return nullptr;
    }
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotspotX, hotspotY);
    SDL_FreeSurface(surface);
    if (!cursor) LOG_MSG(MSG_ERROR) << "Unable to create a cursor: " << SDL_GetError();
    return cursor;
}

void SystemCursorBackend::Destroy(SDL_Cursor* cursor)
{
    if (cursor) SDL_FreeCursor(cursor);
}

// A null cursor leaves the pointer as it is, so callers may pass the system cursor of an entry
// that has none.
void SystemCursorBackend::Set(SDL_Cursor* cursor)
{
    // SDL keeps the cursor once set: setting the same one again every frame only costs.
    if (cursor && SDL_GetCursor() != cursor) SDL_SetCursor(cursor);
}

SDL_Cursor* SystemCursorBackend::Get()
{
    return SDL_GetCursor();
}

// This cursor belongs to SDL. It is never stored in an entry, which keeps TearDown from destroying
// it.
SDL_Cursor* SystemCursorBackend::Arrow()
{
    return SDL_GetDefaultCursor();
}

// SDL_ShowCursor knows only on and off, so the counting is done here. From 0, two calls with false
// give -2; one call with true then gives -1 and the pointer is still hidden, and a second one
// gives 0 and shows it.
int32_t SystemCursorBackend::Show(bool show)
{
    counter_ += show ? 1 : -1;
    SDL_ShowCursor(counter_ >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return counter_;
}

bool SystemCursorBackend::AllowsLargeCursors()
{
    return SystemFunctions::CheckSystemVersion();
}

// ---- WindowCursor ------------------------------------------------------------------------

WindowCursor& WindowCursor::GetInstance()
{
    // Built on the first call and destroyed at process exit, which is late for anything that needs
    // SDL or the renderer. Shutdown empties the manager earlier, so the destructor then finds
    // nothing left to free.
    static WindowCursor instance;
    return instance;
}

void WindowCursor::ResetForTests()
{
    // The order matters: TearDown must destroy the system cursors through the back end that made
    // them, before the last line replaces it.
    WindowCursor& cursor = GetInstance();
    cursor.TearDown();
    cursor.ReleaseEntries();
    cursor.ResetState();
    cursor.link_ = nullptr;
    cursor.backend_ = std::make_unique<SystemCursorBackend>();
}

WindowCursor::WindowCursor() : backend_(std::make_unique<SystemCursorBackend>())
{
    // The set owns the CursorData objects; current_ and default_ are plain pointers into it.
    // Lookups ignore case, so scripts and callers need not match the spelling of the file name.
    cursors_.SetCaseInsensitive(true);
    cursors_.SetOwnsEntries(true);
}

WindowCursor::~WindowCursor()
{
    TearDown();
    ReleaseEntries();
}

void WindowCursor::ResetState()
{
    // These values repeat the member initialisers in the header; a flag changed in one place has
    // to change in the other.
    customCursors_ = true;
    systemCursorShown_ = true;
    softwareMode_ = false;
    allowToggle_ = false;
    softwareCursorShown_ = false;
    disabled_ = true;
    updated_ = false;
    softwareCursorsPresent_ = false;
}

void WindowCursor::ReleaseEntries()
{
    // Both pointers refer to entries that Clear deletes, so they are dropped first. The system
    // cursors are not destroyed here, which is why callers run TearDown before this.
    current_ = nullptr;
    default_ = nullptr;
    cursors_.Clear();
}

void WindowCursor::Shutdown()
{
    TearDown();
    ReleaseEntries();
}

void WindowCursor::SetBackend(std::unique_ptr<SystemCursorBackend> backend)
{
    // Cursors that already exist are not converted or destroyed, and later Destroy calls go to the
    // new back end. Swap it before Init or after TearDown. The display counter also starts again
    // with the new object.
    backend_ = backend ? std::move(backend) : std::make_unique<SystemCursorBackend>();
}

bool WindowCursor::UseLargeCursors()
{
    return backend_->AllowsLargeCursors();
}

void WindowCursor::Init()
{
    // Cleared before anything else, because SetSoftwareMode and ApplyHardwareCursor below return
    // at once while it is set.
    disabled_ = false;
    const bool large = UseLargeCursors();
    WindowHandlerSDL::SetCursorLoader(&LoadForWindowHandler);

    // After a tear-down the entries stay but their system cursors are gone: the default is
    // chosen again from what loads now.
    default_ = nullptr;
    // The .ani files go first, so an animated cursor that loads wins over a .cur file of the same
    // name.
    AddCursorFiles("ani", large);
    AddCursorFiles("cur", large);

    // PNG files count only when the two passes above left no entry at all. They are not loaded as
    // system cursors here: the entries merely provide names to which the script can attach
    // sprites.
    if (cursors_.IsEmpty()) {
        std::vector<std::string> files;
        ListCursorFiles("png", files);
        for (const std::string& file : files) {
            const std::string name = util::GetBaseName(file);
            if (name.empty() || cursors_.Contains(name)) continue;
            auto* entry = new CursorData;
            entry->name = name;
            if (!cursors_.Add(name, entry)) {
                delete entry;
                continue;
            }
            if (!current_) current_ = entry;
        }
    }
    if (!current_) LOG_MSG(MSG_ERROR) << "No valid cursors loaded!!";

    // Has to run before the script is read. The script may switch to software mode, which hides
    // the system pointer, and this call would bring it back.
    ShowSystemCursor();
    try {
        LoadSoftwareCursors();
    } catch (const std::bad_alloc&) {
        // The system cursors stay in use.
        LOG_MSG(MSG_ERROR) << "Out of memory while reading " << kCursorScript;
    }
    ApplyHardwareCursor();
}

void WindowCursor::ListCursorFiles(const std::string& extension, std::vector<std::string>& out)
{
    std::vector<std::string> found;
    // The stable sort below keeps the search order among files whose names are equal without
    // regard to case, so the first one found is the one that counts.
    vfs::VFS::GetInstance().FindFiles(found, kCursorFolder, extension, true);
    // Packs and loose files may both hold a name; the first of a name counts, and the order is
    // the same on every machine.
    std::stable_sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return num::ToLowerCopy(util::GetFileName(a)) < num::ToLowerCopy(util::GetFileName(b));
    });
    // Holds lower-case file names including the extension, so Hand.cur and hand.cur count as one,
    // while hand.ani and hand.cur stay separate here and are matched by base name later.
    std::set<std::string> seen;
    for (const std::string& path : found) {
        if (seen.insert(num::ToLowerCopy(util::GetFileName(path))).second) out.push_back(path);
    }
}

void WindowCursor::AddCursorFiles(const std::string& extension, bool large)
{
    std::vector<std::string> files;
    ListCursorFiles(extension, files);
    for (const std::string& file : files) {
        const std::string name = util::GetBaseName(file);
        if (name.empty()) continue;
        // Large variants are loaded in place of their plain file, never as cursors of their own.
        if (name.size() >= 4 && EndsWithNoCase(name, "_xl")) continue;

        CursorData* entry = cursors_.Find(name);
        const bool isNew = entry == nullptr;
        // An entry that has its system cursor is finished. One without it, because its .ani failed
        // to load or because TearDown freed the cursor, gets another try with this file.
        if (!isNew && entry->systemCursor) continue;
        if (isNew) {
            entry = new CursorData;
            entry->name = name;
        }
        // For hand.cur this tries cursors/hand_xl.cur first. If the variant is missing or fails to
        // load, systemCursor stays null and the plain file is used.
        if (large) {
            const std::string variant = std::string(kCursorFolder) + "/" + name + "_xl." + extension;
            if (vfs::VFS::GetInstance().FileExists(variant)) entry->systemCursor = LoadCursorFile(variant);
        }
        if (!entry->systemCursor) entry->systemCursor = LoadCursorFile(file);
        // The default is the first entry that really has a system cursor, whereas current_ below
        // may be an entry whose file failed to load. ApplyHardwareCursor relies on this difference
        // for its fallback.
        if (entry->systemCursor && !default_) default_ = entry;
        if (isNew) {
            if (!cursors_.Add(name, entry)) {
                // default_ may have been pointed at this entry just above, so it is reset before
                // the entry is deleted. current_ needs no such care because it is set only after
                // the entry has been added.
                if (default_ == entry) default_ = nullptr;
                backend_->Destroy(entry->systemCursor);
                delete entry;
                continue;
            }
            if (!current_) current_ = entry;
        }
    }
}

// Attaches sprites to entries that already exist; the script cannot create cursors, so the cursor
// files have to be loaded first. A bad item is skipped and the rest are still read.
void WindowCursor::LoadSoftwareCursors()
{
    vfs::VFS& files = vfs::VFS::GetInstance();
    // The sprite set is added before the loop because an Image value may be the name of one of its
    // sprites.
    if (link_ && files.FileExists(kCursorSprites)) link_->AddSpriteSet(kCursorSprites);

    if (!files.FileExists(kCursorScript)) return;
    script::StateHolder holder;
    if (!holder.Load(kCursorScript)) return;

    const script::LuaObject list = holder.GetTable("Cursors");
    const int count = script::ListLength(list, std::string("Cursors in ") + kCursorScript);
    // Lua lists start at 1, so the count itself is the last valid index.
    for (int i = 1; i <= count; ++i) {
        const script::LuaObject item = list.GetByIndex(i);
        if (!item.IsTable()) continue;
        const std::string name = script::ScriptHelper::GetTableString(item, "Name", "");
        if (name.empty()) continue;
        CursorData* entry = cursors_.Find(name);
        if (!entry) {
            LOG_MSG(MSG_WARNING) << "Cursor entry '" << name << "' is not defined";
            continue;
        }
        const std::string image = script::ScriptHelper::GetTableString(item, "Image", "");
        if (image.empty()) continue;
        if (!link_) {
            LOG_MSG(MSG_WARNING) << "No renderer for the software cursor '" << name << "'";
            continue;
        }
        // Reading the script again reuses the sprite that the entry already has.
        if (!entry->sprite) entry->sprite = link_->CreateSprite();
        CursorSprite* sprite = entry->sprite.get();
        if (!sprite) continue;
        sprite->Setup(image, {0.0f, 0.0f}, {1.0f, 1.0f});
        // A cursor whose picture is missing would leave the player without any pointer.
        if (!sprite->HasImage()) {
            LOG_MSG(MSG_WARNING) << "Cursor image '" << image << "' of '" << name << "' could not be loaded";
            continue;
        }
        // Set once at least one entry has a picture that can be drawn; the mode switch at the end
        // depends on it.
        softwareCursorsPresent_ = true;

        uint32_t screenWidth = 0;
        uint32_t screenHeight = 0;
        link_->GetScreenSize(screenWidth, screenHeight);
        const float offsetX = script::ScriptHelper::GetTableFloat(item, "OffsetX", 0.0f);
        const float offsetY = script::ScriptHelper::GetTableFloat(item, "OffsetY", 0.0f);
        // Offsets are given in pixels and stored as a fraction of the screen: 16 pixels on a
        // screen 1600 wide become 0.01. Without a known screen size the hotspot is the top-left
        // corner, which also avoids a division by zero.
        entry->hotspot.x = screenWidth ? offsetX / static_cast<float>(screenWidth) : 0.0f;
        entry->hotspot.y = screenHeight ? offsetY / static_cast<float>(screenHeight) : 0.0f;

        const int32_t clipX = script::ScriptHelper::GetTableInt(item, "ClipX", 0);
        const int32_t clipY = script::ScriptHelper::GetTableInt(item, "ClipY", 0);
        // Clipping cuts the picture from the right and bottom and needs the image size, so it
        // follows Setup. ClipX 24 on an image 32 wide gives a right edge of 0.75. A clip of 0 or
        // less, or one not smaller than the image, leaves that axis whole.
        if (clipX > 0 || clipY > 0) {
            math::Vec2 uvMax{1.0f, 1.0f};
            const uint32_t imageWidth = sprite->GetImageWidth();
            const uint32_t imageHeight = sprite->GetImageHeight();
            if (clipX > 0 && static_cast<uint32_t>(clipX) < imageWidth)
                uvMax.x = static_cast<float>(clipX) / static_cast<float>(imageWidth);
            if (clipY > 0 && static_cast<uint32_t>(clipY) < imageHeight)
                uvMax.y = static_cast<float>(clipY) / static_cast<float>(imageHeight);
            sprite->SetUV({0.0f, 0.0f}, uvMax);
        }
    }

    // Without a drawable picture, software mode would hide the system pointer and put nothing in
    // its place.
    if (!softwareCursorsPresent_) return;
    const script::LuaObject settings = holder.GetTable("Settings");
    const bool force = script::ScriptHelper::GetTableBool(settings, "ForceCursors", false);
    const bool prefer = script::ScriptHelper::GetTableBool(settings, "PreferCursors", false);
    // Unless the script says otherwise, toggling is allowed when software cursors are merely
    // preferred: prefer alone gives true, and force, with or without prefer, gives false.
    allowToggle_ = script::ScriptHelper::GetTableBool(settings, "AllowToggle", prefer && !force);
    if (force || prefer) SetSoftwareMode(true);
    // Pointer trails cannot follow a drawn cursor: the game draws it itself.
    if (!softwareMode_ && backend_->GetMouseTrails() > 1) {
        allowToggle_ = false;
        SetSoftwareMode(true);
    }
}

void WindowCursor::ShowSystemCursor()
{
    systemCursorShown_ = true;
    // One step up tells the counter; a counter that was already visible is stepped back.
    int32_t counter = backend_->Show(true);
    // A counter at 0 goes to 1 and back to 0, so a single hide is enough afterwards. A counter at
    // -3 goes to -2 here and the loop below takes it through -1 to 0.
    if (counter > 0) {
        backend_->Show(false);
        return;
    }
    for (int i = 0; counter < 0 && i < kMaxShowSteps; ++i) counter = backend_->Show(true);
}

void WindowCursor::SetSystemCursorVisible(bool show, bool force)
{
    if (disabled_) return;
    // The wish is recorded before the early return, because it also governs the drawn cursor: in
    // software mode the system pointer is usually hidden already, and this flag alone decides
    // whether Render draws.
    softwareCursorShown_ = show;
    if (systemCursorShown_ == show) return;
    int32_t counter = backend_->Show(show);
    systemCursorShown_ = counter >= 0;
    // Without force the counter moves by a single step, which may not change what is seen. With
    // force, hiding from a counter of 2 goes through 1 and 0 to -1.
    if (!force) return;
    for (int i = 0; systemCursorShown_ != show && i < kMaxShowSteps; ++i) {
        counter = backend_->Show(show);
        systemCursorShown_ = counter >= 0;
    }
}

void WindowCursor::ApplyHardwareCursor()
{
    if (disabled_) return;
    if (current_) {
        // An entry may lack a system cursor, for example when its file failed to load; the default
        // entry's cursor then stands in for it.
        SDL_Cursor* cursor = current_->systemCursor;
        if (!cursor && default_) cursor = default_->systemCursor;
        backend_->Set(cursor);
    }
    if (!current_ || !backend_->Get()) backend_->Set(backend_->Arrow());
}

void WindowCursor::SelectCursor(const std::string& name, bool force)
{
    if (disabled_ || !customCursors_) return;
    CursorData* entry = cursors_.Find(name);
    // An unknown name keeps the cursor that is showing.
    if (!entry) return;
    if (entry == current_ && !force) return;
    current_ = entry;
    // While the pointer is hidden or drawn by the game, only current_ changes; Update and Render
    // pick up the new entry later.
    if (systemCursorShown_ && !softwareMode_) ApplyHardwareCursor();
}

void WindowCursor::SetSoftwareMode(bool on)
{
    if (disabled_ || softwareMode_ == on) return;
    // Carries the visibility across the switch: a cursor that was hidden in software mode must not
    // pop up as a system pointer when the mode ends.
    const bool previousWanted = softwareCursorShown_;
    softwareCursorShown_ = on;
    softwareMode_ = on;
    if (!on) {
        SetSystemCursorVisible(previousWanted, true);
    } else {
        // Hides the system pointer at once rather than a frame later. If Update has already run in
        // this frame the call does nothing, and the hiding waits for the first Update after
        // Render.
        Update(0.0f);
    }
}

void WindowCursor::Update(float frameSeconds)
{
    // Allows one pass between two Render calls, so an animated picture does not advance twice in a
    // frame.
    if (disabled_ || updated_) return;
    updated_ = true;
    if (softwareMode_) {
        if (systemCursorShown_) {
            // SetSystemCursorVisible(false) also clears softwareCursorShown_. The old value is put
            // back, since otherwise hiding the system pointer would hide the drawn cursor too.
            const bool wanted = softwareCursorShown_;
            SetSystemCursorVisible(false, true);
            softwareCursorShown_ = wanted;
        }
        if (softwareCursorShown_ && current_ && current_->sprite && current_->sprite->HasImage()) {
            current_->sprite->Load(frameSeconds);
        }
    } else if (customCursors_ && systemCursorShown_) {
        ApplyHardwareCursor();
    }
}

void WindowCursor::Render()
{
    if (disabled_) return;
    // Cleared ahead of the other early returns, so it happens even when nothing is drawn. Were it
    // below them, Update would run once in hardware mode and then never again.
    updated_ = false;
    if (!current_) return;
    if (!softwareMode_ || !customCursors_ || !softwareCursorShown_) return;
    CursorSprite* sprite = current_->sprite.get();
    if (!sprite || !sprite->HasImage()) return;
    if (link_) link_->ResetRenderStates();
    // Moves the picture so that its hotspot lies on the pointer: a pointer at 0.50 with a hotspot
    // of 0.01 puts the left edge at 0.49.
    sprite->SetPosition(input::Mouse::GetInstance().GetCursorPos(0) - current_->hotspot);
    sprite->Render();
}

void WindowCursor::TearDown()
{
    disabled_ = true;
    for (auto& item : cursors_) {
        CursorData* entry = item.second;
        if (!entry || !entry->systemCursor) continue;
        backend_->Destroy(entry->systemCursor);
        // A destroyed cursor must not be set again; the next Init loads it anew.
        entry->systemCursor = nullptr;
    }
}

// Brings cursor files and bare PNG files to one form, RGBA rows with a size and a hotspot. On
// failure error says why, and out may be partly filled and must not be used.
bool WindowCursor::DecodeCursorFile(const uint8_t* data, size_t size, curfile::Picture& out, std::string& error)
{
    out = curfile::Picture{};
    if (curfile::HasPngSignature(data, size)) {
        // A plain picture has no hotspot: the top-left corner, as for an arrow.
        out.png.assign(data, data + size);
    } else if (!curfile::ReadCursorFile(data, size, curfile::kDefaultCursorSide, out, error)) {
        return false;
    }
    // Reached by bare PNG files and by cursor files whose picture is itself a PNG; both are
    // decoded below.
    if (!out.IsPng()) return true;

    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
    if (!link_ || !link_->DecodePng(out.png.data(), out.png.size(), width, height, rgba)) {
        error = "PNG picture could not be decoded";
        return false;
    }
    // The byte count must match the size exactly, since the back end reads width * 4 bytes for
    // each row: 32 by 32 needs 4096. The cast widens the product before it is formed.
    if (width == 0 || height == 0 || width > kMaxPngCursorSide || height > kMaxPngCursorSide ||
        rgba.size() != static_cast<size_t>(width) * height * 4) {
        error = "PNG picture of unusable size";
        return false;
    }
    out.png.clear();
    out.rgba = std::move(rgba);
    out.width = width;
    out.height = height;
    // The system cursor needs its hotspot inside the picture: 40 in a picture 32 wide becomes 31.
    // The zero check above keeps the upper bound from falling below the lower one.
    out.hotspotX = std::clamp(out.hotspotX, 0, static_cast<int32_t>(width) - 1);
    out.hotspotY = std::clamp(out.hotspotY, 0, static_cast<int32_t>(height) - 1);
    return true;
}

// The caller owns the result and has to hand it to the back end's Destroy; entries leave that to
// TearDown.
SDL_Cursor* WindowCursor::LoadCursorFile(const std::string& path)
{
    vfs::FileData file;
    if (!vfs::VFS::GetInstance().GetFile(path, file) || !file.data) {
        LOG_MSG(MSG_WARNING) << "Unable to load cursor " << path;
        return nullptr;
    }
    curfile::Picture picture;
    std::string error;
    if (!DecodeCursorFile(file.data, file.size, picture, error)) {
        LOG_MSG(MSG_WARNING) << "Unable to load cursor " << path << ": " << error;
        return nullptr;
    }
    SDL_Cursor* cursor = backend_->Create(picture.rgba.data(), picture.width, picture.height, picture.hotspotX,
                                          picture.hotspotY);
    if (!cursor) LOG_MSG(MSG_WARNING) << "Unable to load cursor " << path;
    return cursor;
}

// ---- CursorRequestList -------------------------------------------------------------------

CursorRequestList::CursorRequestList()
{
    definitions_.SetCaseInsensitive(true);
    definitions_.SetOwnsEntries(true);
}

CursorRequestList::~CursorRequestList()
{
    // Leaves no dangling global pointer behind, but does not touch another list that has been
    // installed since.
    if (g_requestList == this) g_requestList = nullptr;
    Clear();
}

CursorRequestList* CursorRequestList::GetGlobal()
{
    return g_requestList;
}

void CursorRequestList::SetGlobal(CursorRequestList* list)
{
    g_requestList = list;
}

void CursorRequestList::UpdateGlobal()
{
    if (g_requestList) g_requestList->Resolve(false);
}

void CursorRequestList::RequestDefaultGlobal()
{
    if (g_requestList) g_requestList->RequestDefault(true, true);
}

void CursorRequestList::SetSystemCursorQuery(SystemCursorQuery query)
{
    g_systemCursorQuery = query;
}

CursorRequestList::Definition* CursorRequestList::AddDefinition(const std::string& name, int32_t id)
{
    // The id -1 is reserved: it stands for no default, and Request ignores it.
    if (name.empty() || id == -1 || definitions_.Contains(name)) return nullptr;
    for (const RequestEntry& r : requests_) {
        if (r.definition && r.definition->id == id) return nullptr;
    }
    auto* definition = new Definition{name, id};
    if (!definitions_.Add(name, definition)) {
        delete definition;
        return nullptr;
    }
    // The entry holds a plain pointer to a definition that definitions_ owns. Its position in this
    // vector also serves as its rank, because Resolve prefers later entries.
    requests_.push_back({definition, kStateNone});
    return definition;
}

void CursorRequestList::Request(int32_t id, bool priority, bool resolveNow)
{
    if (id == -1 || requests_.empty()) return;
    auto it = std::find_if(requests_.begin(), requests_.end(),
                           [id](const RequestEntry& r) { return r.definition && r.definition->id == id; });
    if (it == requests_.end()) return;
    // An immediate request counts as a priority one, so that plain requests already filed cannot
    // beat it; a priority request on a later entry still does. The last call for an entry replaces
    // its earlier state.
    it->state = (priority || resolveNow) ? kStatePriority : kStateRequested;
    dirty_ = true;
    if (resolveNow) Resolve(false);
}

void CursorRequestList::RequestDefault(bool priority, bool resolveNow)
{
    Request(defaultId_, priority, resolveNow);
}

void CursorRequestList::RequestByName(const std::string& name, bool priority, bool resolveNow)
{
    if (requests_.empty()) return;
    const Definition* definition = definitions_.Find(name);
    // A name that was never defined asks for the default cursor instead of being ignored.
    Request(definition ? definition->id : defaultId_, priority, resolveNow);
}

bool CursorRequestList::Resolve(bool force)
{
    if (requests_.empty()) return false;
    if (!dirty_ && !force) return false;
    // Cleared before the hook runs, so requests filed in the hook take part in this pass and still
    // mark the list for the next one.
    dirty_ = false;
    OnBeforeResolve();

    int32_t priorityWinner = -1;
    int32_t plainWinner = -1;
    int32_t defaultIndex = -1;
    // Runs from the back, so the first match found is the latest entry. With entry 0 requested, 1
    // at priority and 2 requested, the plain winner is 2 and the priority winner is 1, so 1 is
    // chosen.
    for (int32_t i = static_cast<int32_t>(requests_.size()) - 1; i >= 0; --i) {
        RequestEntry& r = requests_[static_cast<size_t>(i)];
        const int32_t state = r.state;
        // Every entry is reset, losers included: a wish lasts for one pass and must be filed again
        // to count in the next.
        r.state = kStateNone;
        if (state == kStatePriority && priorityWinner < 0) priorityWinner = i;
        if (state == kStateRequested && plainWinner < 0) plainWinner = i;
        if (defaultIndex < 0 && r.definition && r.definition->id == defaultId_) defaultIndex = i;
    }
    const int32_t winner = priorityWinner >= 0 ? priorityWinner : plainWinner;

    // A winner that is already active is not applied again unless the caller forces it.
    if (force || winner != activeIndex_) {
        if (winner >= 0) activeIndex_ = winner;
        else if (activeIndex_ < 0) activeIndex_ = defaultIndex;
        else activeIndex_ = 0;
        if (activeIndex_ >= 0) {
            Definition* chosen = requests_[static_cast<size_t>(activeIndex_)].definition;
            OnChosen(chosen);
            Apply(chosen);
        }
    }
    return OnResolved();
}

void CursorRequestList::Apply(Definition* definition)
{
    if (!definition) return;
    // The query is asked on each call, so a changed setting takes effect with the next cursor that
    // is applied.
    if (g_systemCursorQuery && g_systemCursorQuery()) {
        ApplyOverride(definition);
        return;
    }
    WindowCursor::GetInstance().SelectCursor(definition->name, false);
}

void CursorRequestList::Clear()
{
    // The requests go first because they point at definitions that the next line deletes.
    // defaultId_ is kept, so a rebuilt list can use the same default id.
    requests_.clear();
    definitions_.Clear();
    dirty_ = false;
    activeIndex_ = -1;
}
