// Factories by name: a type name from a data file or script ("sprite", "go_prop") picks the
// function that creates an object of a class derived from T.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/log.h"
#include "core/named_set.h"

namespace num {

// Creators taking Args...; MetaFactory0/1/2 below name the usual shapes.
template <class T, class... Args>
class MetaFactory {
public:
    using Creator = T* (*)(Args...);
    struct MetaData {
        std::string name;
        Creator creator = nullptr;
    };
    // Owns its entries, hashes names case-insensitively, does not log duplicates.
    using Registry = NamedSet<MetaData*>;

    MetaFactory() = default;
    virtual ~MetaFactory() = default;
    MetaFactory(const MetaFactory&) = delete;
    MetaFactory& operator=(const MetaFactory&) = delete;

    // A name already registered keeps its creator unless replace is set; either way
    // nothing is logged.
    static void Register(Registry& registry, std::string_view name, Creator creator, bool replace)
    {
        const uint32_t key = registry.KeyOf(name);
        if (MetaData* existing = registry.FindByKey(key)) {
            if (replace) existing->creator = creator;
            return;
        }
        registry.AddByKey(key, new MetaData{std::string(name), creator});
    }

    // Null for an unknown name or a null creator; nothing is logged here.
    static T* Create(const Registry& registry, std::string_view name, Args... args)
    {
        const MetaData* data = registry.Find(name);
        if (!data || !data->creator) return nullptr;
        return data->creator(args...);
    }

    void Register(std::string_view name, Creator creator, bool replace = false)
    {
        Register(registry_, name, creator, replace);
    }
    T* Create(std::string_view name, Args... args) const { return Create(registry_, name, args...); }

    Registry& GetRegistry() { return registry_; }
    const Registry& GetRegistry() const { return registry_; }

protected:
    Registry registry_;
};

template <class T>
class MetaFactory0 : public MetaFactory<T> {};

template <class T, class A>
class MetaFactory1 : public MetaFactory<T, A> {};

template <class T, class A, class B>
class MetaFactory2 : public MetaFactory<T, A, B> {};

// What a CreateFromName logs when the factory gives nothing, and, when set, before deleting
// an object whose initialisation failed. Both messages end with the type name.
struct CreateFromNameLog {
    int32_t level = util::Logger::MSG_BADDATA;
    const char* createFailed = "Unable to create object ";
    const char* initFailed = nullptr;
};

// The common shape of a base class's CreateFromName:
//   make()            -> a new object from the class's factory (built on first use), or null;
//   giveName(obj, n)  stores the type name in the object;
//   init(obj)         -> false when the object cannot be used; it is then deleted.
// Gives the ready object, or null.
template <class Make, class GiveName, class Init>
auto CreateFromName(std::string_view typeName, Make&& make, GiveName&& giveName, Init&& init,
                    const CreateFromNameLog& log = {}) -> decltype(make())
{
    auto* obj = make();
    if (!obj) {
        if (log.createFailed && util::Logger::GetInstance().IsOn(log.level)) {
            util::LogLine(log.level, util::LogSourceName(__FILE__), __LINE__) << log.createFailed << typeName;
        }
        return nullptr;
    }
    giveName(*obj, typeName);
    if (!init(*obj)) {
        if (log.initFailed && util::Logger::GetInstance().IsOn(log.level)) {
            util::LogLine(log.level, util::LogSourceName(__FILE__), __LINE__) << log.initFailed << typeName;
        }
        delete obj;
        return nullptr;
    }
    return obj;
}

} // namespace num
