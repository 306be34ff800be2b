/*
 * Maps key codes to callbacks and runs the matching one when its key goes down with Ctrl and Alt
 * held. The constructor registers the font and resource reloads before any other caller can add a
 * key.
 */
#include "app/auto_reload.h"

#include "app/app_services.h"
#include "core/log.h"
#include "core/resman.h"
#include "core/state_holder.h"

namespace {

void ReloadFonts(uint32_t)
{
    LOG_MSG(MSG_COMMENT) << "Reloading the fonts";
    app::GetText().ReloadFonts();
}

void UnloadResources(uint32_t)
{
    // Data tables are read once, not on use: they are read again here.
    script::DataTableRegistry::GetInstance().ReloadAll();
    // Checked after the tables, which are reloaded even when no resource manager exists.
    if (!res::ResMan::IsAlive()) return;
    LOG_MSG(MSG_COMMENT) << "Unloading the loaded resources";
    res::ResMan::GetInstance().UnloadUnused(true);
}

} // namespace

AutoReload& AutoReload::GetInstance()
{
    static AutoReload instance;
    return instance;
}

AutoReload::AutoReload()
{
    AddKey(kFontKey, &ReloadFonts, 0);
    AddKey(kResourceKey, &UnloadResources, 0);
}

AutoReload::~AutoReload()
{
    keys_.clear();
}

void AutoReload::AddKey(int32_t key, Callback callback, uint32_t user)
{
    auto it = keys_.find(key);
    // The first callback wins: a later AddKey for 0x46 changes nothing. A record with a null
    // callback can still be replaced.
    if (it != keys_.end() && it->second.callback) return;
    keys_[key] = Record{key, callback, user};
}

void AutoReload::OnKeyDown(const input::KeyState& key)
{
    if (!input::IsAltDown() || !input::IsCtrlDown()) return;
    auto it = keys_.find(key.code);
    if (it == keys_.end() || !it->second.callback) return;
    it->second.callback(it->second.user);
}
