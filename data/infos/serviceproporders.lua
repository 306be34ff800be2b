-- What each service prop takes orders for, each item from the stage of the index in brackets on;
-- how many items one order holds is the stage's MaxItemsPerOrder.
ServicePropOrders =
{
	{ Name = "wash_table", MaxItemsPerOrder = 2, Items = "shampoo[0],towel[0],hair_care[0]" },
	{ Name = "takeout_counter", MaxItemsPerOrder = 1, Items = "shampoo[0]" },
	{ Name = "styling_table", MaxItemsPerOrder = 2, Items = "towel[0],hair_dye[0]" },
	-- The chapter's clients order services, never loose items. The order is drawn evenly over
	-- the list, so a service named more than once comes that many times as often: the hair wash
	-- (and the treatment after it) over the quick one, the steamer and the hot stones on the
	-- days they are new at stations whose other services came before.
	{ Name = "env1_wash_chair", MaxItemsPerOrder = 1, Items = "s:quick_wash[1],s:hair_wash[2],s:hair_wash[2],s:hair_wash[2]" },
	{ Name = "env1_facilitator_haircut", MaxItemsPerOrder = 1, Items = "s:haircut[2],s:steam[4],s:steam[4],s:steam[4]" },
	{ Name = "env1_nail_table", MaxItemsPerOrder = 1, Items = "s:manicure[3],s:toe_nails[3]" },
	{ Name = "env1_facial_bed", MaxItemsPerOrder = 1, Items = "s:face_mask[4],s:fill_mask[4],s:make_mud[4],s:back_arrange[5],s:back_arrange[5],s:back_arrange[5],s:back_arrange[5],s:back_arrange[5]" },
	{ Name = "env1_makeup_mirror", MaxItemsPerOrder = 1, Items = "s:makeup[5],s:arrange[5]" },
}
