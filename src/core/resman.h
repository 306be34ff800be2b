// The resource manager: owns every file-backed resource under its file name and makes new ones
// through the creator registered for the name's extension.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/named_set.h"
#include "core/resource_file.h"

namespace res {

struct ResourceCreator {
    using Function = TVLResourceFile* (*)();
    Function function = nullptr;
    std::vector<std::string> strings;  // emptied when the extension is registered again
};

class ResMan : public num::NamedSet<ResourceCreator*> {
public:
    using ResourceCreator = res::ResourceCreator;
    using CreateFunction = ResourceCreator::Function;

    static ResMan& GetInstance();
    // True from the manager's construction to its destruction: resources must not be touched
    // once it is gone.
    static bool IsAlive();
    // Tests only: delete every resource and forget every creator.
    static void ResetForTests();

    ResMan();
    ~ResMan() override;
    ResMan(const ResMan&) = delete;
    ResMan& operator=(const ResMan&) = delete;

    void AddResourceConstructor(CreateFunction function, const std::string& extension);
    TVLResourceFile* GetResource(const std::string& name);
    TVLResourceFile* LoadResource(const std::string& name);
    // The text after the last "." (the whole name without one).
    static std::string GetExtension(const std::string& name);
    ResourceCreator* FindCreator(const std::string& name);

    void UnloadResource(const std::string& name);
    void UnloadAll();
    // Unloads textures nobody holds; with force, every texture.
    void UnloadUnused(bool force);
    void Clear();
    uint32_t GetResourceCount() const { return resources_.GetCount(); }

    // Totals over made textures: the total in bytes, the three kinds in kilobytes. With dump
    // the figures and every texture (smallest file first) go to the log.
    void GetTexMemory(uint32_t& surfaces, uint32_t& totalBytes, uint32_t& firstKb,
                      uint32_t& secondKb, uint32_t& thirdKb, bool dump);

private:
    num::NamedSet<TVLResourceFile*> resources_;
};

} // namespace res
