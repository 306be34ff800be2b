-- The customers' pictures inside the mini-games, by actor name. EyePos is the eyes' place on
-- the face picture, as fractions of its size: "{x,y}".
MinigameActors =
{
	{ Name = "customer_anna", Prefix = "anna", HeadFaceImg1 = "mg/anna_face1", HeadFaceImg2 = "mg/anna_face2",
	  EyePos = "{0.48,0.42}", HairBackImg1 = "mg/anna_hairback1", HairBackImg2 = "mg/anna_hairback2",
	  HairStrandImg1 = "mg/anna_strand1", HairStrandImg2 = "mg/anna_strand2",
	  BackImg = "mg/anna_back", FootImg = "mg/anna_foot" },
	{ Name = "customer_ben", Prefix = "ben", HeadFaceImg1 = "mg/ben_face1", HeadFaceImg2 = "mg/ben_face2",
	  EyePos = "{0.5,0.4}", HairBackImg1 = "mg/ben_hairback1", HairStrandImg1 = "mg/ben_strand1",
	  BackImg = "mg/ben_back", FootImg = "mg/ben_foot" },
	{ Name = "customer_cleo", Prefix = "cleo", HeadFaceImg1 = "mg/cleo_face1", HeadFaceImg2 = "mg/cleo_face2",
	  EyePos = "{0.52,0.44}", HairBackImg1 = "mg/cleo_hairback1", HairStrandImg1 = "mg/cleo_strand1",
	  BackImg = "mg/cleo_back", FootImg = "mg/cleo_foot" },
}
