Softbody = { Image = "rope.png", Type = "cloth", Width = 1, Height = 12, Clamping = "flag_top", Tilt = 20,
             HasFloor = true, CanOverlap = false, Force = { Type = "wave", Amplitude = 0.01, HorzScale = 2 },
             StartTime = { 0.2, 0.4 } }
