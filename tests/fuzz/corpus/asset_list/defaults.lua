Masks = {}
Bipeds = 1
Sprites = "x"
