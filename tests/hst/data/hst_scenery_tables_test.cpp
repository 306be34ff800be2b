// The scenery tables and the controller's name table that render groups resolve
// their names through.
#include "hst/data/hst_scenery_tables.h"
#include "hst/level/hst_controller.h"

#include "hst_table_fixture.h"

#include <string>

using namespace hst;

namespace {

class HSTSceneryTablesTest : public hsttest::TableTest {};

} // namespace

TEST(HSTControllerTest, GetRefValueMapsThroughTheNameTableAndKeepsUnknownNames)
{
    HSTController controller;
    EXPECT_EQ(controller.GetRefValue("chair"), "chair");
    EXPECT_EQ(controller.GetRefValue(""), "");

    controller.SetRefValue("Chair", "Sofa");
    EXPECT_EQ(controller.GetRefValue("chair"), "Sofa");
    EXPECT_EQ(controller.GetRefValue("CHAIR"), "Sofa");
    EXPECT_EQ(controller.GetRefValue("lamp"), "lamp");

    controller.SetRefValue("chair", "Bench");
    EXPECT_EQ(controller.GetRefValue("Chair"), "Bench");
    // One step only: the mapped name is not mapped again.
    controller.SetRefValue("Bench", "Stool");
    EXPECT_EQ(controller.GetRefValue("chair"), "Bench");

    controller.ClearRefValues();
    EXPECT_EQ(controller.GetRefValue("chair"), "chair");
}

TEST_F(HSTSceneryTablesTest, TilesAndDecosReadEveryKey)
{
    WriteData("infos/tiles.lua",
              "Tiles = { { Name = \"Carpet\", Sprite = \"tiles/carpet\", WalkCost = 2.5, "
              "Logic = \"slow[0.5]\" }, { Name = \"Bad\", WalkCost = \"3\", Logic = 4 } }");
    WriteData("infos/decos.lua",
              "Decos = { { Name = \"Plant\", Sprite = \"s\", VAnim = \"v\", Cutscene = \"c\", OGV = \"o\", "
              "SortOffset = -0.25, Scale = 2, IsFlipped = 1, ShadowSprite = \"sh\" } }");
    HSTTileData tiles;
    tiles.Load();
    const HSTTileInfo* carpet = tiles.Find("carpet");
    ASSERT_NE(carpet, nullptr);
    EXPECT_EQ(carpet->Name.GetName(), "Carpet");
    EXPECT_EQ(carpet->Sprite, "tiles/carpet");
    EXPECT_FLOAT_EQ(carpet->WalkCost, 2.5f);
    EXPECT_EQ(carpet->Logic.name.GetName(), "slow");
    EXPECT_EQ(carpet->Logic.value, "0.5");
    // Values of another Lua type take the defaults.
    const HSTTileInfo* bad = tiles.Find(num::HashedName("BAD"));
    ASSERT_NE(bad, nullptr);
    EXPECT_FLOAT_EQ(bad->WalkCost, 1.0f);
    EXPECT_EQ(bad->Logic.name.GetHash(), -1);
    EXPECT_EQ(bad->Logic.value, "");

    HSTDecoData decos;
    decos.Load();
    const HSTDecoInfo* plant = decos.Find("plant");
    ASSERT_NE(plant, nullptr);
    EXPECT_EQ(plant->Sprite, "s");
    EXPECT_EQ(plant->VAnim, "v");
    EXPECT_EQ(plant->Cutscene, "c");
    EXPECT_EQ(plant->OGV, "o");
    EXPECT_FLOAT_EQ(plant->SortOffset, -0.25f);
    EXPECT_FLOAT_EQ(plant->Scale, 2.0f);
    EXPECT_TRUE(plant->IsFlipped);
    EXPECT_EQ(plant->ShadowSprite, "sh");
}

TEST_F(HSTSceneryTablesTest, RenderGroupSearchTakesTheFirstGroupInTheSetsOrder)
{
    WriteData("infos/rendergroups.lua",
              "RenderGroups = {\n"
              "  { Name = \"Desk\", BaseObject = \"desk\", ChildObjects = \"lamp, Chair | \" },\n"
              "  { Name = \"Light\", BaseObject = \"LAMP\" },\n"
              "  { Name = \"Nothing\", BaseObject = \"\", ChildObjects = \" , | \" },\n"
              "  { Name = \"Alias\", BaseObject = \"alias_sofa\", ChildObjects = \"alias_rug\" },\n"
              "}");
    HSTRenderGroupData groups;
    groups.Load();
    ASSERT_EQ(groups.GetCount(), 4u);
    const HSTRenderGroupInfo* desk = groups.Find("desk");
    const HSTRenderGroupInfo* light = groups.Find("light");
    const HSTRenderGroupInfo* nothing = groups.Find("nothing");
    const HSTRenderGroupInfo* alias = groups.Find("alias");
    ASSERT_TRUE(desk && light && nothing && alias);
    EXPECT_TRUE(nothing->BaseObject.IsEmpty());
    EXPECT_TRUE(nothing->ChildObjects.empty());

    HSTController controller;
    const HSTController* const controllers[] = {nullptr, &controller};
    for (const HSTController* ctl : controllers) {
        SCOPED_TRACE(ctl ? "controller" : "no controller");
        // Base object and children, compared by hash, so without regard to case.
        EXPECT_EQ(groups.FindGroupFor(num::HashedName("DESK"), ctl), desk);
        EXPECT_EQ(groups.FindGroupFor(num::HashedName("chair"), ctl), desk);

        // lamp is a child of Desk and the base of Light: the group that comes first in the
        // set's list order wins, whether it names the object as base or as child.
        const HSTRenderGroupInfo* first = nullptr;
        for (int32_t i = 0; !first && groups.GetByIndex(i); ++i) {
            const HSTRenderGroupInfo* group = groups.GetByIndex(i);
            if (group == desk || group == light) first = group;
        }
        EXPECT_EQ(groups.FindGroupFor(num::HashedName("Lamp"), ctl), first);

        // The empty group matches nothing, not even an empty name.
        EXPECT_EQ(groups.FindGroupFor(num::HashedName(""), ctl), nullptr);
        EXPECT_EQ(groups.FindGroupFor(num::HashedName(), ctl), nullptr);
        EXPECT_EQ(groups.FindGroupFor(num::HashedName("table"), ctl), nullptr);
        // The given name is its hash only; its text is not looked at.
        num::HashedName byHash("CHAIR");
        EXPECT_EQ(groups.FindGroupFor(byHash, ctl), desk);
    }

    // Without a controller, or with an empty name table, names compare unresolved.
    EXPECT_EQ(groups.FindGroupFor(num::HashedName("alias_sofa"), nullptr), alias);
    EXPECT_EQ(groups.FindGroupFor(num::HashedName("sofa"), nullptr), nullptr);
    EXPECT_EQ(groups.FindGroupFor(num::HashedName("alias_sofa"), &controller), alias);

    // Through the controller, the group's names are resolved first; the given name is not.
    controller.SetRefValue("alias_sofa", "Sofa");
    controller.SetRefValue("ALIAS_RUG", "rug");
    EXPECT_EQ(groups.FindGroupFor(num::HashedName("SOFA"), &controller), alias);
    EXPECT_EQ(groups.FindGroupFor(num::HashedName("rug"), &controller), alias);
    EXPECT_EQ(groups.FindGroupFor(num::HashedName("alias_sofa"), &controller), nullptr);
    EXPECT_EQ(groups.FindGroupFor(num::HashedName("sofa"), nullptr), nullptr);

    // A group's base mapped away no longer names the object; a child still does.
    controller.SetRefValue("desk", "counter");
    EXPECT_EQ(groups.FindGroupFor(num::HashedName("desk"), &controller), nullptr);
    EXPECT_EQ(groups.FindGroupFor(num::HashedName("counter"), &controller), desk);
    EXPECT_EQ(groups.FindGroupFor(num::HashedName("chair"), &controller), desk);
}

TEST_F(HSTSceneryTablesTest, RenderGroupSearchOnAnEmptyTableFindsNothing)
{
    HSTController controller;
    controller.SetRefValue("a", "b");
    {
        HSTRenderGroupData groups;
        groups.Load();  // no file
        EXPECT_TRUE(Logged("Unable to load Script from infos/rendergroups.lua!")) << Log();
        EXPECT_EQ(groups.GetCount(), 0u);
        EXPECT_EQ(groups.FindGroupFor(num::HashedName("a"), &controller), nullptr);
        EXPECT_EQ(groups.FindGroupFor(num::HashedName("b"), nullptr), nullptr);
    }
    WriteData("infos/rendergroups.lua", "RenderGroups = { }");
    HSTRenderGroupData groups;
    groups.Load();
    EXPECT_EQ(groups.GetCount(), 0u);
    EXPECT_EQ(groups.FindGroupFor(num::HashedName("b"), &controller), nullptr);
}
