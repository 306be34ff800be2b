-- The choices of the prop menu: the slot each fills and the stages that offer it.
PropMenu =
{
	{ Name = "wash_table_choice", Slot = 1, AvailableFromIndex = 1, AvailableUntilIndex = 4 },
}
