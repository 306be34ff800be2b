// The room picture's tests: a 1366 x 768 screen whose device has every picture except those
// named "missing..." (those named "padded..." sit in a larger texture), records the pictures
// asked for, and has both of the room's shader packages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/screens/zel_room.h"
#include "graphics/draw2d.h"
#include "graphics/fake_surface.h"
#include "graphics/image.h"
#include "graphics/recording_graphics.h"
#include "hst/interface/hst_screen_fixture.h"

namespace zelroomtest {

class RoomPictures : public RecordingGraphics {
public:
    Image* LoadImageFromFile(const std::string& path) override
    {
        RecordingGraphics::LoadImageFromFile(path);
        if (path.find("missing") != std::string::npos) return nullptr;
        // "padded" pictures are 40 x 20 in a 64 x 32 texture.
        return MakeFakeImage(path, path.find("padded") != std::string::npos
                                       ? std::make_unique<FakeSurface>(64, 32, 1.0f, 40, 20)
                                       : std::make_unique<FakeSurface>(64, 32));
    }
};

class RoomTest : public hsttest::HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        Graphics::Destroy();
        graphics = static_cast<RecordingGraphics*>(Graphics::Create(std::make_unique<RoomPictures>()));
        graphics->AddShaderPackage(ZELRoom::kOutlineShader);
        graphics->AddShaderPackage(ZELRoom::kHighlightShader);
        gfx::SetScreenSize(1366, 768);
    }

    // The centre of a rectangle given in pixels of a 1366 x 768 screen.
    static math::Vec2 At(float x, float y) { return math::Vec2(x / 1366.0f, y / 768.0f); }

    // The pictures the device was asked to load, in order.
    std::vector<std::string> Loaded() const
    {
        std::vector<std::string> paths;
        for (const RecordingGraphics::Call* call : graphics->FindAll("LoadImageFromFile")) paths.push_back(call->text);
        return paths;
    }
};

} // namespace zelroomtest
