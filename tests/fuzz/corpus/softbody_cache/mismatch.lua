SoftbodyCache = { Width = 1024, Height = 768, Entries = { { Name = "flag.lua", FixedData = { { x = 1, y = 1 } } } } }
