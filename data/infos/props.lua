-- The salon's stations and fixtures. Every prop names at least one state (propstates.lua).
Props =
{
	{ Name = "wash_table", BaseAnim = "wash_table", States = "idle[seat_1]|busy[seat_1]|dirty[seat_1]",
	  Slot = 1, AccessDir = "down", GrantItem = "towel" },
	{ Name = "wash_seat_1", BaseAnim = "wash_seat", States = "idle[]|busy[]", SortOffset = 0.5 },
	{ Name = "wash_seat_2", BaseAnim = "wash_seat", States = "idle[]|busy[]", SortOffset = 0.5, IsFlipped = true },
	{ Name = "shelf_shampoo", BaseAnim = "shelf", States = "idle[]", GrantItem = "shampoo" },
	{ Name = "shelf_conditioner", BaseAnim = "shelf", States = "idle[]", GrantItem = "conditioner" },
	{ Name = "register", BaseAnim = "register", States = "idle[]|busy[]", ClickPriority = 3.0 },
	{ Name = "takeout_counter", BaseAnim = "counter", States = "idle[]|busy[]", Slot = 2 },
	{ Name = "plant", BaseAnim = "plant", States = "idle[]", HideDuringCutscene = true },
}
