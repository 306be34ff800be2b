-- Hair colours of the salon's customers. Each entry: Name, R, G, B (0-255), Actors (who may
-- walk in with this colour) and DyedActors (who may leave with it after a dye job). "customer" is
-- the developers' mini-game lab client.
HairColors =
{
	{ Name = "Blonde_Honey", R = 222, G = 184, B = 119, Actors = "girl_01,girl_02", DyedActors = "girl_03" },
	{ Name = "Brown_Chestnut", R = 120, G = 72, B = 40, Actors = "girl_01|girl_03|boy_01|customer" },
	{ Name = "Black_Raven", R = 30, G = 28, B = 32, Actors = "girl_02,boy_01,boy_02" },
	{ Name = "Red_Copper", R = 184, G = 84, B = 44, DyedActors = "girl_01,girl_02,girl_03" },
	{ Name = "Silver_Grey", R = 190, G = 190, B = 198, Actors = "granny_01,grandpa_01" },
	{ Name = "Pink_Candy", R = 255, G = 140, B = 190, DyedActors = "girl_02,girl_03" },
}
