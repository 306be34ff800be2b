Info = { Width = 0, Height = -5 }
Layers = { 7, { Name = "a", Image = "x.png", ImageWidth = 0, ImageHeight = 0, Width = 10, Height = 10 },
  { Name = 3, Image = { }, LayerID = "deep" }, { Image = "b.png", LayerID = 2147483647, X = -2147483648 } }
