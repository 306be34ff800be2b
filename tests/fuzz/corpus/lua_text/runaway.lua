x = 1 dofile("a.lua") dofile("../b.lua") while true do end
