// The cursor manager: loads the cursors of the "cursors/" folder and shows one of them, either
// as the system pointer (cursor files set through SDL) or as a picture that the renderer draws
// at the pointer position (software cursor). Also the cursor request list, through which game
// states and widgets ask for a cursor by priority.
//
// This layer knows neither the renderer nor the UI: the software cursor's picture is a
// CursorSprite made by the CursorLink that the layers above install. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "core/named_set.h"

struct SDL_Cursor;

namespace curfile {
struct Picture;
}

// The software cursor's picture: an image or a sprite of the sprite set, a position in
// normalised screen units and a UV rectangle.
class CursorSprite {
public:
    virtual ~CursorSprite() = default;
    // Takes the picture of an image file or sprite name with the given UV rectangle.
    virtual void Setup(const std::string& imageOrSprite, const math::Vec2& uvMin, const math::Vec2& uvMax) = 0;
    virtual bool HasImage() const = 0;
    // The picture's size in pixels; 0 without an image.
    virtual uint32_t GetImageWidth() const = 0;
    virtual uint32_t GetImageHeight() const = 0;
    virtual void SetUV(const math::Vec2& uvMin, const math::Vec2& uvMax) = 0;
    virtual void SetPosition(const math::Vec2& position) = 0;
    // Advances an animated picture and makes its current image ready.
    virtual void Load(float frameSeconds) = 0;
    virtual void Render() = 0;
};

// What the cursor manager needs of the layers above it. Without a link there are no software
// cursors, and cursor files that hold PNG pictures do not load.
class CursorLink {
public:
    virtual ~CursorLink() = default;
    virtual std::unique_ptr<CursorSprite> CreateSprite() { return nullptr; }
    // Adds a sprites file to the global sprite set.
    virtual void AddSpriteSet(const std::string& fileName) {}
    // The game's screen in pixels: hotspots are kept in screen units.
    virtual void GetScreenSize(uint32_t& width, uint32_t& height) { width = height = 0; }
    // The renderer's default render states, before the software cursor is drawn.
    virtual void ResetRenderStates() {}
    // A PNG stream to RGBA rows (top-down); false when it cannot be decoded.
    virtual bool DecodePng(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height,
                           std::vector<uint8_t>& rgba)
    {
        return false;
    }
};

// The system pointer. The default implementation is SDL's; tests install a recording one.
// The display counter follows the system rule the manager was written against: the pointer
// shows while the counter is at least 0.
class SystemCursorBackend {
public:
    virtual ~SystemCursorBackend() = default;
    // A colour cursor of RGBA rows (top-down) with its hotspot inside the picture; null when the
    // system refuses it.
    virtual SDL_Cursor* Create(const uint8_t* rgba, uint32_t width, uint32_t height, int32_t hotspotX,
                               int32_t hotspotY);
    virtual void Destroy(SDL_Cursor* cursor);
    virtual void Set(SDL_Cursor* cursor);
    virtual SDL_Cursor* Get();
    // The system's arrow.
    virtual SDL_Cursor* Arrow();
    // One step of the display counter up (show) or down; returns the new counter.
    virtual int32_t Show(bool show);
    // How many trailing pointers the system draws behind the pointer (none here).
    virtual int32_t GetMouseTrails() { return 0; }
    // Whether the large "_xl" cursor variants may be used.
    virtual bool AllowsLargeCursors();

protected:
    int32_t counter_ = 0;
};

class WindowCursor {
public:
    struct CursorData {
        // The file name without folder and extension.
        std::string name;
        // The software picture; null unless "cursors/cursors.lua" names an image.
        std::unique_ptr<CursorSprite> sprite;
        // Normalised screen units (pixel offset / screen size).
        math::Vec2 hotspot;
        // Null when no cursor file was loaded for the name.
        SDL_Cursor* systemCursor = nullptr;
    };

    static WindowCursor& GetInstance();
    // Tests: tears down, forgets every entry, restores the flags of a new manager, the SDL
    // back end and no link.
    static void ResetForTests();

    virtual ~WindowCursor();
    WindowCursor(const WindowCursor&) = delete;
    WindowCursor& operator=(const WindowCursor&) = delete;

    // Loads the cursor files and the software cursor settings (graphics start-up).
    void Init();
    // Reads "cursors/cursors.lua".
    void LoadSoftwareCursors();
    void SelectCursor(const std::string& name, bool force);
    void SetSoftwareMode(bool on);
    void SetSystemCursorVisible(bool show, bool force);
    void ShowSystemCursor();
    // Sets the current entry's system cursor (the default's, else the arrow).
    void ApplyHardwareCursor();
    // Once per drawn frame, while the pointer is inside the window or the output is fullscreen.
    void Update(float frameSeconds);
    // Draws the software cursor.
    void Render();
    // Destroys the system cursors; the entries stay.
    void TearDown();
    // Application shut-down: tears down and deletes the entries with their pictures, so that
    // nothing of the renderer outlives it.
    void Shutdown();
    bool UseLargeCursors();

    // Loads a cursor file of the data (".cur", ".ico", ".ani" or ".png", told by content) as a
    // system cursor; null when it cannot (logged). Also the window handler's cursor loader.
    SDL_Cursor* LoadCursorFile(const std::string& path);
    // The pixels of a cursor file, PNG pictures decoded through the link.
    bool DecodeCursorFile(const uint8_t* data, size_t size, curfile::Picture& out, std::string& error);

    // ---- Wiring ----
    // Not owned; null removes it.
    void SetLink(CursorLink* link) { link_ = link; }
    CursorLink* GetLink() const { return link_; }
    // Null restores the SDL back end.
    void SetBackend(std::unique_ptr<SystemCursorBackend> backend);
    SystemCursorBackend& GetBackend() { return *backend_; }

    // ---- State ----
    CursorData* GetCurrent() const { return current_; }
    CursorData* GetDefault() const { return default_; }
    CursorData* FindCursor(const std::string& name) const { return cursors_.Find(name); }
    size_t GetCursorCount() const { return cursors_.GetCount(); }
    // False while the player has chosen the plain system cursor (the settings screen sets it).
    bool GetCustomCursors() const { return customCursors_; }
    void SetCustomCursors(bool on) { customCursors_ = on; }
    bool IsSystemCursorShown() const { return systemCursorShown_; }
    bool IsSoftwareMode() const { return softwareMode_; }
    bool GetAllowToggle() const { return allowToggle_; }
    bool IsSoftwareCursorShown() const { return softwareCursorShown_; }
    bool IsDisabled() const { return disabled_; }
    bool IsUpdated() const { return updated_; }
    bool HasSoftwareCursors() const { return softwareCursorsPresent_; }

private:
    WindowCursor();
    // The data's cursors/*.<extension>, by name, each name once.
    void ListCursorFiles(const std::string& extension, std::vector<std::string>& out);
    void AddCursorFiles(const std::string& extension, bool large);
    void ResetState();
    void ReleaseEntries();

    CursorData* current_ = nullptr;
    CursorData* default_ = nullptr;
    num::NamedSet<CursorData*> cursors_;
    bool customCursors_ = true;
    bool systemCursorShown_ = true;
    bool softwareMode_ = false;
    bool allowToggle_ = false;
    bool softwareCursorShown_ = false;
    bool disabled_ = true;
    bool updated_ = false;
    bool softwareCursorsPresent_ = false;

    CursorLink* link_ = nullptr;
    std::unique_ptr<SystemCursorBackend> backend_;
};

// Arbitration of cursor wishes: each frame game states and widgets file requests, and the
// resolve picks one (priority requests first, later entries before earlier ones) and applies
// its cursor. Nothing in the engine installs a list; the global forms act on an installed one.
class CursorRequestList {
public:
    struct Definition {
        std::string name;
        int32_t id = -1;
    };
    enum RequestState : int32_t {
        kStateNone = 0,
        kStateRequested = 1,
        kStatePriority = 2,
    };
    struct RequestEntry {
        Definition* definition = nullptr;
        int32_t state = kStateNone;
    };

    CursorRequestList();
    virtual ~CursorRequestList();
    CursorRequestList(const CursorRequestList&) = delete;
    CursorRequestList& operator=(const CursorRequestList&) = delete;

    // ---- The process-wide list (not owned; null at start) ----
    static CursorRequestList* GetGlobal();
    static void SetGlobal(CursorRequestList* list);
    // Resolve without force.
    static void UpdateGlobal();
    // The default cursor, with priority, resolved now.
    static void RequestDefaultGlobal();
    // Whether the player chose the plain system cursor (the save store's flag); installed by
    // the application. Without a query the answer is no.
    using SystemCursorQuery = bool (*)();
    static void SetSystemCursorQuery(SystemCursorQuery query);

    // ---- Building a list ----
    // Adds a definition of the cursor name with its id and a request entry for it; an id or a
    // name that is taken is refused (null).
    Definition* AddDefinition(const std::string& name, int32_t id);
    void SetDefaultId(int32_t id) { defaultId_ = id; }
    int32_t GetDefaultId() const { return defaultId_; }

    // ---- Requests ----
    void Request(int32_t id, bool priority, bool resolveNow);
    void RequestDefault(bool priority, bool resolveNow);
    void RequestByName(const std::string& name, bool priority, bool resolveNow);
    // Picks the winner and applies it when it changed (always with force); false when there was
    // nothing to resolve, else the result hook's answer.
    bool Resolve(bool force);
    void Apply(Definition* definition);
    // Empties the requests and deletes the definitions.
    void Clear();

    const std::vector<RequestEntry>& GetRequests() const { return requests_; }
    int32_t GetActiveIndex() const { return activeIndex_; }
    bool IsDirty() const { return dirty_; }

protected:
    // ---- Hooks ----
    // The player uses the plain system cursor: the definition is not shown as a game cursor.
    virtual void ApplyOverride(Definition* definition) {}
    virtual void OnBeforeResolve() {}
    virtual void OnChosen(Definition* definition) {}
    virtual bool OnResolved() { return true; }

private:
    std::vector<RequestEntry> requests_;
    bool dirty_ = false;
    int32_t activeIndex_ = -1;
    int32_t defaultId_ = -1;
    num::NamedSet<Definition*> definitions_;
};
