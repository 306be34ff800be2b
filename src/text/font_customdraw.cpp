/*
 * Keeps the drawable objects that a text can embed by tag, and passes size and draw requests on to
 * them. Both requests split the tag into kind and parameter through Find, so layout and drawing
 * always agree on the object. The manager owns what is registered, and Clear should run before the
 * program ends, since the destructor logs an error if objects remain.
 */
#include "text/font_customdraw.h"

#include "core/log.h"
#include "core/string_utils.h"

FontCustomDrawManager& FontCustomDrawManager::GetInstance()
{
    static FontCustomDrawManager instance;
    return instance;
}

FontCustomDrawManager::FontCustomDrawManager()
{
    // The set owns its entries and each entry owns its object, so removing a name also destroys
    // the object.
    objects_.SetOwnsEntries(true);
    objects_.SetCaseInsensitive(true);
    objects_.SetLogDuplicates(false);
}

FontCustomDrawManager::~FontCustomDrawManager()
{
    if (!objects_.IsEmpty()) LOG_MSG(MSG_ERROR) << "FontCustomDrawManager wasn't shutdown properly!!";
    objects_.Clear();
}

bool FontCustomDrawManager::Register(FontCustomDrawObj* object, bool replace)
{
    if (!object) return false;
    const std::string name = object->GetName();
    if (objects_.Find(name)) {
        if (!replace) {
            // Ownership passes to the manager even when it refuses, so the caller must not use the
            // pointer after false.
            delete object;
            return false;
        }
        objects_.Remove(name);
    }
    auto* entry = new CustomDrawEntry;
    entry->object.reset(object);
    objects_.Add(name, entry);
    return true;
}

FontCustomDrawObj* FontCustomDrawManager::Find(const std::string& tag, std::string& parameter)
{
    std::string kind;
    // For "icon(3)" the kind is "icon" and the parameter "3".
    num::SplitNameAndArgs(tag, kind, parameter, '(', ')');
    CustomDrawEntry* entry = objects_.Find(kind);
    return entry ? entry->object.get() : nullptr;
}

math::Vec2 FontCustomDrawManager::GetSize(Font* font, const std::string& tag)
{
    if (!font || tag.empty()) return math::Vec2{0.0f, 0.0f};
    std::string parameter;
    FontCustomDrawObj* object = Find(tag, parameter);
    return object ? object->GetSize(parameter, font) : math::Vec2{0.0f, 0.0f};
}

void FontCustomDrawManager::Draw(Font* font, const std::string& tag, Vertex2D* vertices)
{
    if (!font || !vertices || tag.empty()) return;
    std::string parameter;
    if (FontCustomDrawObj* object = Find(tag, parameter)) object->Draw(font, parameter, vertices);
}

void FontCustomDrawManager::Clear()
{
    objects_.Clear();
}
