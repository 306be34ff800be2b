Layers = "none"
Info = 4
