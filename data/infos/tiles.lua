-- The kinds of floor tile: sprite, walking cost (0 blocks) and an optional tile logic.
Tiles =
{
	{ Name = "floor", Sprite = "tile_floor" },
	{ Name = "wall", Sprite = "tile_wall", WalkCost = 0.0 },
	-- Floor that props stand on: drawn as floor, never walked.
	{ Name = "blocked", Sprite = "tile_floor", WalkCost = 0.0 },
	{ Name = "rug", Sprite = "tile_rug", WalkCost = 2.5 },
	{ Name = "vip_floor", Sprite = "tile_vip", Logic = "req_level_min[2]" },
	-- The mat in front of the sliding door: stepping on it opens the door.
	{ Name = "door_mat", Sprite = "tile_rug", Logic = "sliding_door_trigger[env1_sliding_door]" },
}
