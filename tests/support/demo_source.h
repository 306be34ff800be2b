// Data tests that read the demo's sources as text: a file, a table row's field, and the colour
// a sprite's drawing is filled with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "support/test_support.h"

namespace testsupport {

// A file of the source tree as text; empty (and a failed check) when it cannot be read.
inline std::string DemoSourceText(const std::string& path)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(util::ReadWholeFile(SourceDir() + "/" + path, bytes)) << path;
    return std::string(bytes.begin(), bytes.end());
}

// The string field key of the row called name in a table's text; empty when either is missing.
inline std::string DemoRowField(const std::string& table, const std::string& name, const std::string& key)
{
    std::smatch m;
    const std::regex row("Name = \"" + name + "\"[^}]*" + key + " = \"([^\"]+)\"");
    return std::regex_search(table, m, row) ? m[1].str() : std::string();
}

// The fill of the first outlined shape (of the given element kinds) in the drawing a sprite's
// picture is made from (tools/uiart/data, the same name as an .svg).
inline std::string DemoSpriteFill(const std::string& sprites, const std::string& sprite,
                                  const std::string& shapes = "path|rect")
{
    std::string file = DemoRowField(sprites, sprite, "ImageFile");
    EXPECT_GT(file.size(), 4u) << sprite;
    if (file.size() <= 4) return {};
    file.replace(file.size() - 4, 4, ".svg");
    const std::string svg = DemoSourceText("tools/uiart/data/" + file);
    std::smatch m;
    const std::regex fill("<(" + shapes + ")[^>]*fill=\"(#[0-9a-fA-F]{6})\"[^>]*stroke=");
    return std::regex_search(svg, m, fill) ? m[2].str() : std::string();
}

} // namespace testsupport
