WHST = {
	basic = { 1, "two", { x = "3", y = 4.75 }, nil, { Type = 5 } },
	queue_spot = { { x = 2147483647, y = -2147483648 }, { x = -1, y = 99 }, n = 2 },
	exits = "none",
	cutscene = { [3] = { x = 1 }, [1] = { y = 1e300 } },
}
