-- Objects drawn together in the order of their base object.
RenderGroups =
{
	{ Name = "wash_group", BaseObject = "wash_table", ChildObjects = "wash_seat_1,wash_seat_2" },
}
