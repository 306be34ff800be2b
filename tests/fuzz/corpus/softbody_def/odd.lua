Softbody = { Image = "x.png", Type = "banana", Width = 3, Height = 3, Mass = 1e-30, SpringStrength = 1e30,
             Friction = 1e-9, Gravity = 0/0, SpringTension = { -1, 99 }, Clamping = "BANNER",
             Forces = { { Type = "wind", Duration = { 0, 0 }, Delay = { 0, 0 }, Smoothening = 5 }, { Type = 3 }, 7 },
             ClickForces = { { Type = "WAVE", TimeScale = -1 } }, StartTime = { 1e9, -1e9 } }
