// The scene object list: changes made while it is walked wait for the walk's end, nested walks
// flush once, and deletion follows the owning flag except for flagged objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/game_base.h"

namespace {

struct ListProbe;
using ProbeList = editor::SceneObjectList<ListProbe>;

// Every probe writes what happens to it into one shared log.
struct ListProbe {
    ListProbe(std::string n, std::vector<std::string>& l, float x0 = 0.0f, float x1 = 0.0f)
        : name(std::move(n)), log(l), left(x0), right(x1)
    {
    }
    ~ListProbe() { log.push_back("delete " + name); }

    void Tick(float) const { log.push_back("tick " + name); }
    bool ContainsPoint(const math::Vec2& p) const { return p.x >= left && p.x <= right; }
    bool ShouldRemove() const { return flagged; }
    bool IsVisible(const math::Vec2&, float, float) const { return visible; }
    void Render(const math::Vec2&, float) const { log.push_back("draw " + name); }

    std::string name;
    std::vector<std::string>& log;
    float left;
    float right;
    bool flagged = false;
    bool visible = true;
};

class SceneObjectListTest : public ::testing::Test {
protected:
    ListProbe* Make(const std::string& name, float x0 = 0.0f, float x1 = 0.0f)
    {
        return new ListProbe(name, log, x0, x1);
    }
    std::vector<std::string> log;
};

TEST_F(SceneObjectListTest, ChangesDuringAWalkWaitForItsEnd)
{
    ProbeList list;
    ListProbe* a = Make("a");
    ListProbe* b = Make("b");
    list.AddObject(a);
    list.AddObject(b);

    list.BeginWalk();
    ListProbe* c = Make("c");
    list.AddObject(c);
    EXPECT_TRUE(list.RemoveObject(a, true));
    EXPECT_EQ(list.Size(), 2u);  // a still there for the rest of the walk
    EXPECT_FALSE(list.Contains(c));
    ListProbe stranger("stranger", log);
    EXPECT_FALSE(list.RemoveObject(&stranger, true));
    EXPECT_EQ(list.PendingRemovalSize(), 1u);  // nothing parked for an unknown object
    list.FlushPending();

    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.At(0), b);
    EXPECT_EQ(list.At(1), c);
    EXPECT_EQ(log, (std::vector<std::string>{"delete a"}));
    EXPECT_FALSE(list.RemoveObject(nullptr, true));
}

TEST_F(SceneObjectListTest, TicksLastFirstAndNestedWalksFlushOnce)
{
    ProbeList list;
    list.AddObject(Make("a"));
    list.AddObject(Make("b"));
    list.BeginWalk();  // an outer walk, e.g. the level's own
    list.TickObjects(0.1f);  // the inner walk's end must leave the outer one walking
    EXPECT_TRUE(list.IsWalking());
    list.AddObject(Make("c"));
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.PendingSize(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"tick b", "tick a"}));
    list.FlushPending();
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_FALSE(list.IsWalking());
    list.FlushPending();  // outside a walk: nothing
    EXPECT_EQ(list.Size(), 3u);
}

TEST_F(SceneObjectListTest, OwningDecidesDeletionButFlaggedObjectsAlwaysGo)
{
    std::vector<ListProbe*> kept;
    {
        ProbeList list;
        list.SetOwning(false);
        ListProbe* a = Make("a");
        ListProbe* b = Make("b");
        kept = {a, b};
        list.AddObject(a);
        list.AddObject(b);
        b->flagged = true;
        std::vector<std::string> heard;
        list.RemoveFlaggedObjects(
            [](ListProbe* obj, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(obj->name); },
            &heard);
        EXPECT_EQ(heard, (std::vector<std::string>{"b"}));
        EXPECT_EQ(log, (std::vector<std::string>{"delete b"}));
        list.DeleteObjects();
        EXPECT_EQ(list.Size(), 0u);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"delete b"}));  // a survives a non-owning list
    delete kept[0];
}

TEST_F(SceneObjectListTest, DeleteObjectsDrainsWhatAWalkParked)
{
    ProbeList list;
    ListProbe* a = Make("a");
    list.AddObject(a);
    list.BeginWalk();
    list.AddObject(Make("late"));
    list.RemoveObject(a, true);
    list.DeleteObjects();
    list.FlushPending();  // neither the addition comes back nor the removal touches a deleted a
    EXPECT_EQ(list.Size(), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"delete a", "delete late"}));
}

TEST_F(SceneObjectListTest, PicksByDirectionAndOnlyWhilePickingIsOn)
{
    ProbeList list;
    ListProbe* low = Make("low", 0.0f, 10.0f);
    ListProbe* high = Make("high", 5.0f, 15.0f);
    list.AddObject(low);
    list.AddObject(high);
    EXPECT_EQ(list.FindObjectAt({7.0f, 0.0f}, -1), high);
    EXPECT_EQ(list.FindObjectAt({7.0f, 0.0f}, 1), low);
    EXPECT_EQ(list.FindObjectAt({20.0f, 0.0f}, 1), nullptr);
    list.SetPickingEnabled(false);
    EXPECT_EQ(list.FindObjectAt({7.0f, 0.0f}, -1), nullptr);
}

TEST_F(SceneObjectListTest, DrawsOnlyVisibleObjectsFirstFirst)
{
    ProbeList list;
    ListProbe* a = Make("a");
    ListProbe* b = Make("b");
    ListProbe* c = Make("c");
    list.AddObject(a);
    list.AddObject(b);
    list.AddObject(c);
    b->visible = false;
    list.RenderObjects({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"draw a", "draw c"}));
}

} // namespace
