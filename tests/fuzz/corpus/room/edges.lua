Info = { Width = 0, Height = -1 }
Layers = {
	{ Name = "a", Image = "a.png", LayerID = 2, X = -5, Y = 2147483647, Width = 10, Height = 10, ImageWidth = 0, ImageHeight = 3 },
	{ Name = "b", Image = "../b.png", LayerID = -2147483648 },
	{ Name = "c", Image = "c.png", LayerID = 2 },
	7,
	{ Image = "" },
}
