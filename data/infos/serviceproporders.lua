-- What each service prop takes orders for, and how many items one order may hold.
ServicePropOrders =
{
	{ Name = "wash_table", MaxItemsPerOrder = 2, Items = "shampoo[2],towel[1],hair_care[1]" },
	{ Name = "takeout_counter", MaxItemsPerOrder = 1, Items = "shampoo[1]" },
}
