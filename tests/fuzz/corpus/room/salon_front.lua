-- The salon's front room laid out as a room file, for the video cutscene editor's import (F8):
-- every layer of type sprite or video, and every layer without a type, becomes a sprite object
-- at the centre of its rectangle. A layer's type and picture may stand in its name as
-- name[type:picture]; its "Image" wins over that picture. Places and sizes are pixels of the
-- 1366 x 768 room; pictures are the props' sprite names (data/props/sprites.lua).
Info = { Width = 1366, Height = 768 }

Layers =
{
	{ Name = "door[sprite:prop_sliding_door.png]", X = 40, Y = 180, Width = 220, Height = 420 },
	{ Name = "shelf", Image = "prop_towel_shelf.png", X = 300, Y = 200, Width = 180, Height = 260 },
	{ Name = "table[sprite]", Image = "prop_styling_table.png", X = 520, Y = 330, Width = 260, Height = 200 },
	{ Name = "chair[sprite:prop_chair.png]", X = 560, Y = 420, Width = 180, Height = 240 },
	{ Name = "sofa[sprite:prop_waiting_sofa.png]", X = 860, Y = 430, Width = 320, Height = 200 },
	{ Name = "sofa_table[sprite:prop_sofa_table.png]", X = 1000, Y = 560, Width = 140, Height = 110 },
	{ Name = "coffee[video:prop_coffee_machine.png]", X = 1200, Y = 300, Width = 120, Height = 180 },
	-- Not a picture: the import leaves it out.
	{ Name = "steam[particle:effects/fx_water_bubbles.p2d]", X = 1230, Y = 260, Width = 60, Height = 60 },
}
