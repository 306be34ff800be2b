// The reader of the shader-package table: the walks over the table, a package and a pass
// stop at the cap of every list read from data, with a log line.
#include <gtest/gtest.h>

#include <lua.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "graphics/shader.h"
#include "support/test_support.h"

namespace {

// A data state whose global ShaderPackages the test builds itself (no script could make
// tables this large under the data layer's budgets).
class ShaderPackageTableState {
public:
    ShaderPackageTableState() : L_(script::ScriptHelper::NewState(false)) {}
    ~ShaderPackageTableState() { script::ScriptHelper::DestroyState(L_); }
    ShaderPackageTableState(const ShaderPackageTableState&) = delete;
    ShaderPackageTableState& operator=(const ShaderPackageTableState&) = delete;
    lua_State* Get() const { return L_; }

private:
    lua_State* L_;
};

// Pushes a table of count entries "<prefix><i>" = value (an empty table when nested is set,
// else the number 0.5).
void PushShaderPackageTable(lua_State* L, int count, const char* prefix, bool nested)
{
    lua_newtable(L);
    for (int i = 0; i < count; ++i) {
        if (nested) lua_newtable(L);
        else lua_pushnumber(L, 0.5);
        lua_setfield(L, -2, (prefix + std::to_string(i)).c_str());
    }
}

} // namespace

TEST(ShaderPackageTableTest, EveryWalkStopsAtTheListCap)
{
    constexpr int kCap = script::kMaxListEntries;
    struct Case {
        int entries;
        bool cut;
    };
    for (const Case& c : {Case{kCap, false}, Case{kCap + 1, true}}) {
        SCOPED_TRACE(c.entries);
        testsupport::ScopedLogCapture logs;
        // A comment line for every package read would only slow this down.
        util::Logger::GetInstance().SetLevelFlags(util::Logger::MSG_COMMENT, util::Logger::kOff);

        // Many packages.
        {
            ShaderPackageTableState state;
            ASSERT_NE(state.Get(), nullptr);
            PushShaderPackageTable(state.Get(), c.entries, "p", true);
            lua_setglobal(state.Get(), "ShaderPackages");
            int packages = 0;
            std::vector<gfx::ShaderPackageDef> unused;
            EXPECT_TRUE(gfx::ParseShaderPackages(state.Get(), nullptr, unused,
                                                 [&packages](const gfx::ShaderPackageDef&) { ++packages; }));
            EXPECT_EQ(packages, kCap);
            EXPECT_EQ(logs.Contains("List ShaderPackages cut at " + std::to_string(kCap) + " entries"), c.cut);
        }

        // A package with many entries, and a package whose pass has many parameters.
        {
            ShaderPackageTableState state;
            lua_State* L = state.Get();
            lua_newtable(L);
            PushShaderPackageTable(L, c.entries, "x", false);
            lua_setfield(L, -2, "wide");
            lua_newtable(L);
            PushShaderPackageTable(L, c.entries, "k", false);
            lua_rawseti(L, -2, 1);
            lua_setfield(L, -2, "big");
            lua_setglobal(L, "ShaderPackages");
            std::vector<gfx::ShaderPackageDef> packages;
            ASSERT_TRUE(gfx::ParseShaderPackages(L, nullptr, packages));
            ASSERT_EQ(packages.size(), 2u);
            EXPECT_EQ(logs.Contains("List wide cut at " + std::to_string(kCap) + " entries"), c.cut);
            EXPECT_EQ(logs.Contains("List big[1] cut at " + std::to_string(kCap) + " entries"), c.cut);
            const gfx::ShaderPackageDef& big = packages[0].name == "big" ? packages[0] : packages[1];
            ASSERT_EQ(big.passes.size(), 1u);
            EXPECT_EQ(big.passes[0].params.size(), static_cast<size_t>(kCap));
        }
    }
}
