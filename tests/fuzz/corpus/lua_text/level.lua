Level =
{
	Props = { { Name = "a", X = 1, Pos = { 1, 2 } }, 5, "s" },
	Color = { 1, 0.5, 0, 1 }, On = true,
}
