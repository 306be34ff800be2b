-- The salon's stations and fixtures. Every prop names at least one state (propstates.lua).
-- A "table" and its "seat"s share the Group the level file gives them; a seat shows its
-- customer in the seated pose ("sitting" animations) on its own tile. The take-out counter is
-- a table without seats ("table_takeout"): take-out customers queue below it and are served there.
Props =
{
	{ Name = "wash_table", BaseAnim = "wash_table", States = "idle[seat_1]|busy[seat_1]|dirty[seat_1]",
	  AccessDir = "down", GrantItem = "towel", ActiveLogic = "table" },
	{ Name = "wash_seat_1", BaseAnim = "wash_seat", States = "idle[]|busy[]", SortOffset = 0.5,
	  ActiveLogic = "seat[frontface, sitting]" },
	{ Name = "wash_seat_2", BaseAnim = "wash_seat", States = "idle[]|busy[]", SortOffset = 0.5, IsFlipped = true,
	  ActiveLogic = "seat[frontface, sitting]" },
	{ Name = "shelf_shampoo", BaseAnim = "shelf", States = "stocked[]", GrantItem = "shampoo", AccessDir = "down" },
	{ Name = "shelf_conditioner", BaseAnim = "shelf", States = "stocked[]", GrantItem = "conditioner",
	  AccessDir = "down" },
	{ Name = "register", BaseAnim = "register", States = "till[]|busy[]", ClickPriority = 3.0, AccessDir = "down",
	  ActiveLogic = "cashier" },
	{ Name = "takeout_counter", BaseAnim = "counter", States = "idle[]|busy[]", AccessDir = "down",
	  ActiveLogic = "table_takeout" },
	{ Name = "salon_counter", BaseAnim = "counter", States = "idle[]" },
	{ Name = "plant", BaseAnim = "plant", States = "idle[]", HideDuringCutscene = true },
}
