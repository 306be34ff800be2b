-- The action sets of the assistant's "tidy" logic: _start loops while it has nothing else to do.
LogicScript =
{
	{ Name = "tidy_start", ActionSet = "" },
	{ Name = "tidy_onclick", ActionSet = "" },
}
