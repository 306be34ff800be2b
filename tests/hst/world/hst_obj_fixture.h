// A level on a screen of a chosen size, with the captured log, and an object kind that keeps
// groups the way actors do and writes what happens to it into a shared trace.
#pragma once

#include "core/named_set.h"
#include "graphics/draw2d.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_obj.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hsttest {

class TraceObj : public hst::HSTObj {
public:
    TraceObj(hst::HSTLevel* level, std::vector<std::string>* trace = nullptr, std::string name = {})
        : HSTObj(level), trace_(trace), name_(std::move(name))
    {
    }
    ~TraceObj() override { Trace("delete"); }

    // Makes the object answer as one created under the type name (as the factory would).
    void SetType(const std::string& typeName) { type_.Assign(typeName); }
    void AddGroup(const std::string& group) { groups_.push_back(num::HashName(group)); }

    bool IsInGroup(uint32_t groupHash) const override
    {
        return std::find(groups_.begin(), groups_.end(), groupHash) != groups_.end();
    }
    bool CanRemove() override { return canRemove; }
    void Tick(float frameTime) override
    {
        HSTObj::Tick(frameTime);
        ticks.push_back(frameTime);
        Trace("tick");
        if (onTick) onTick(*this);
    }
    void RenderShadow(const math::Vec2&, float) override { Trace("shadow"); }
    void Render(const math::Vec2&, float) override { Trace("render"); }
    void RenderOverlay(const math::Vec2&, float) override { Trace("overlay"); }

    bool canRemove = true;
    std::vector<float> ticks;
    std::function<void(TraceObj&)> onTick;

private:
    void Trace(const char* what)
    {
        if (trace_) trace_->push_back(name_ + ":" + what);
    }

    std::vector<std::string>* trace_;
    std::string name_;
    std::vector<uint32_t> groups_;
};

// "prop", "actor" or "base" with groups after a colon: "actor:self,cleaner".
inline std::unique_ptr<TraceObj> MakeKind(hst::HSTLevel* level, const std::string& form)
{
    auto obj = std::make_unique<TraceObj>(level);
    const size_t colon = form.find(':');
    obj->SetType(form.substr(0, colon));
    if (colon != std::string::npos) {
        std::string groups = form.substr(colon + 1);
        for (size_t at = 0; at <= groups.size();) {
            const size_t comma = std::min(groups.find(',', at), groups.size());
            obj->AddGroup(groups.substr(at, comma - at));
            at = comma + 1;
        }
    }
    return obj;
}

class HSTObjTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        gfx::SetScreenSize(1366, 768);
        level = std::make_unique<hst::HSTLevel>();
    }
    void TearDown() override
    {
        level.reset();
        gfx::ResetForTests();
        testsupport::LogCapture::Stop();
    }

    // Owned by the level.
    TraceObj* Add(const std::string& name, float depth = 0.0f)
    {
        auto* obj = new TraceObj(level.get(), &trace, name);
        obj->SetDepth(depth);
        level->AddObject(obj);
        return obj;
    }

    static bool Logged(const std::string& text) { return testsupport::LogCapture::Contains(text); }

    testsupport::TempDir dir;
    std::unique_ptr<hst::HSTLevel> level;
    std::vector<std::string> trace;
};

} // namespace hsttest
