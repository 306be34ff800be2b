-- The customers' pictures inside the mini-games, by actor record. A picture's name is Prefix
-- followed by the column's text (sprites of minigames/sprites.lua); EyePos is the eyes' place on
-- the face picture, as fractions of its size: "{x,y}".
MinigameActors =
{
	{ Name = "customer_anna", Prefix = "mg_anna_", HeadFaceImg1 = "face1", HeadFaceImg2 = "face2",
	  EyePos = "{0.48,0.42}", HairBackImg1 = "hairback1", HairBackImg2 = "hairback2",
	  HairStrandImg1 = "strand1", HairStrandImg2 = "strand2", BackImg = "mg_back", FootImg = "mg_anna_foot" },
	{ Name = "customer_ben", Prefix = "mg_ben_", HeadFaceImg1 = "face1", HeadFaceImg2 = "face2",
	  EyePos = "{0.5,0.4}", HairBackImg1 = "hairback1", HairBackImg2 = "hairback2",
	  HairStrandImg1 = "strand1", HairStrandImg2 = "strand2", BackImg = "mg_back", FootImg = "mg_ben_foot" },
	{ Name = "customer_cleo", Prefix = "mg_cleo_", HeadFaceImg1 = "face1", HeadFaceImg2 = "face2",
	  EyePos = "{0.52,0.44}", HairBackImg1 = "hairback1", HairBackImg2 = "hairback2",
	  HairStrandImg1 = "strand1", HairStrandImg2 = "strand2", BackImg = "mg_back", FootImg = "mg_cleo_foot" },
	-- The chapter's clients share the demo pictures until they get their own.
	{ Name = "girl_01", Prefix = "mg_anna_", HeadFaceImg1 = "face1", HeadFaceImg2 = "face2",
	  EyePos = "{0.48,0.42}", HairBackImg1 = "hairback1", HairBackImg2 = "hairback2",
	  HairStrandImg1 = "strand1", HairStrandImg2 = "strand2", BackImg = "mg_back", FootImg = "mg_anna_foot" },
	{ Name = "girl_02", Prefix = "mg_cleo_", HeadFaceImg1 = "face1", HeadFaceImg2 = "face2",
	  EyePos = "{0.52,0.44}", HairBackImg1 = "hairback1", HairBackImg2 = "hairback2",
	  HairStrandImg1 = "strand1", HairStrandImg2 = "strand2", BackImg = "mg_back", FootImg = "mg_cleo_foot" },
	{ Name = "girl_03", Prefix = "mg_anna_", HeadFaceImg1 = "face1", HeadFaceImg2 = "face2",
	  EyePos = "{0.48,0.42}", HairBackImg1 = "hairback1", HairBackImg2 = "hairback2",
	  HairStrandImg1 = "strand1", HairStrandImg2 = "strand2", BackImg = "mg_back", FootImg = "mg_anna_foot" },
	{ Name = "granny_01", Prefix = "mg_cleo_", HeadFaceImg1 = "face1", HeadFaceImg2 = "face2",
	  EyePos = "{0.52,0.44}", HairBackImg1 = "hairback1", HairBackImg2 = "hairback2",
	  HairStrandImg1 = "strand1", HairStrandImg2 = "strand2", BackImg = "mg_back", FootImg = "mg_cleo_foot" },
	-- The mini-game lab's client: the first demo client's pictures, so every game finds its own.
	{ Name = "customer", Prefix = "mg_anna_", HeadFaceImg1 = "face1", HeadFaceImg2 = "face2",
	  EyePos = "{0.48,0.42}", HairBackImg1 = "hairback1", HairBackImg2 = "hairback2",
	  HairStrandImg1 = "strand1", HairStrandImg2 = "strand2", BackImg = "mg_back", FootImg = "mg_anna_foot" },
}
