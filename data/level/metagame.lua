-- The salon's back room as the metagame shows it: the bare room behind, then each piece for
-- sale in its looks (only one look of a piece shows at a time). Places and sizes are pixels of
-- the 1366 x 768 room; a 4:3 screen cuts equal bands off both sides. Lower layers lie in front.
Info = { Width = 1366, Height = 768 }

Layers =
{
	{ Name = "room", Image = "room/room.png", LayerID = 10, X = 0, Y = 0, Width = 1366, Height = 768,
	  ImageWidth = 1366, ImageHeight = 768 },

	{ Name = "radio_hidden", Image = "room/radio_hidden.png", LayerID = 2, X = 300, Y = 330, Width = 200, Height = 140,
	  ImageWidth = 200, ImageHeight = 140 },
	{ Name = "radio_off", Image = "room/radio_off.png", LayerID = 2, X = 300, Y = 330, Width = 200, Height = 140,
	  ImageWidth = 200, ImageHeight = 140 },
	{ Name = "radio_on", Image = "room/radio_on.png", LayerID = 2, X = 300, Y = 330, Width = 200, Height = 140,
	  ImageWidth = 200, ImageHeight = 140 },

	{ Name = "lamp_hidden", Image = "room/lamp_hidden.png", LayerID = 3, X = 640, Y = 160, Width = 140, Height = 420,
	  ImageWidth = 140, ImageHeight = 420 },
	{ Name = "lamp_off", Image = "room/lamp_off.png", LayerID = 3, X = 640, Y = 160, Width = 140, Height = 420,
	  ImageWidth = 140, ImageHeight = 420 },
	{ Name = "lamp_on", Image = "room/lamp_on.png", LayerID = 3, X = 640, Y = 160, Width = 140, Height = 420,
	  ImageWidth = 140, ImageHeight = 420 },

	{ Name = "plant_hidden", Image = "room/plant_hidden.png", LayerID = 1, X = 900, Y = 300, Width = 220, Height = 360,
	  ImageWidth = 220, ImageHeight = 360 },
	{ Name = "plant", Image = "room/plant.png", LayerID = 1, X = 900, Y = 300, Width = 220, Height = 360,
	  ImageWidth = 220, ImageHeight = 360 },
}
