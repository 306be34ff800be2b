-- The choices of the prop menu: the slot each fills and the stages that offer it.
PropMenu =
{
	-- From day 2 on: a shampoo or a conditioner stand (props.lua, slot 2). Day 3 keeps the choice
	-- and may change it.
	{ Name = "stand_choice", Slot = 2, AvailableFromIndex = 2, AvailableUntilIndex = 3 },
}
