ShaderPackages = {
	[7] = { [1] = { fragment = "x" } },
	odd = {
		[0] = { fragment = "zero" },
		[1.5] = { fragment = "half" },
		[4] = { fragment = "four" },
		[2] = { fragment = 3, radius = { 1, 2, 3 }, tint = { "a" }, pair = { 1, 2 }, [9] = 1 },
		name = "not a pass",
	},
	empty = {},
	notatable = 5,
}
