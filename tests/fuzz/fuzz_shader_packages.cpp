// Feeds arbitrary bytes to the shader-package table reader: run as a data file, then walked.
#include <cstdint>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/scripthelper.h"
#include "fuzz_setup.h"
#include "graphics/shader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    if (size > 64 * 1024) return 0;
    vfs::FileData file;
    file.name = "shaders/shaderpackages.lua";
    file.Assign(data, static_cast<uint32_t>(size));
    script::ScopedState state;
    if (state.Get() == nullptr || !script::ScriptHelper::DoBlock(state.Get(), file)) return 0;
    std::vector<gfx::ShaderPackageDef> packages;
    // Some fragments count as compiled, some not, so both log paths run.
    gfx::ParseShaderPackages(
        state.Get(), [](const std::string& name) { return name.size() % 2 == 0; }, packages);
    return 0;
}
