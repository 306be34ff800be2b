// The editable-document base: what the editors ask of every document they open (save, load,
// clear, its class name), and the clean-up of an owning object list.
#pragma once

#include <string>

namespace editor {

class GameBase {
public:
    GameBase() = default;
    virtual ~GameBase() = default;
    GameBase(const GameBase&) = delete;
    GameBase& operator=(const GameBase&) = delete;

    virtual bool SaveFile(const std::string& path) { return false; }
    virtual bool LoadFile(const std::string& path) { return false; }
    virtual bool Clear() { return false; }
    virtual const char* GetClassName() const { return "gamebase"; }

    // Deletes every object of an owning list and empties it.
    template <class List>
    static void DeleteObjects(List& list)
    {
        list.DeleteObjects();
    }
};

} // namespace editor
