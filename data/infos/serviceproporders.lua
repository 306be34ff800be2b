-- What each service prop takes orders for, each item from the stage of the index in brackets on;
-- how many items one order holds is the stage's MaxItemsPerOrder.
ServicePropOrders =
{
	{ Name = "wash_table", MaxItemsPerOrder = 2, Items = "shampoo[0],towel[0],hair_care[0]" },
	{ Name = "takeout_counter", MaxItemsPerOrder = 1, Items = "shampoo[0]" },
	{ Name = "styling_table", MaxItemsPerOrder = 2, Items = "towel[0],hair_dye[0]" },
	-- The chapter's clients order services, never loose items.
	{ Name = "env1_wash_chair", MaxItemsPerOrder = 1, Items = "s:quick_wash[1]" },
}
