-- The people of the demo salon: the stylist the player runs, its customers and an assistant.
-- The stylist has no idle loop, so she is free whenever the player clicks; the assistant's
-- behaviour comes from the "tidy" logic script (logicscript.lua). The stylist is in the group
-- "self": customers take their orders from that group alone.
Actors =
{
	{ Name = "self", Groups = "staff, self", WalkSpeed = 5, BoneRig = "stylist_rig", FootstepsSound = "footstep",
	  SkinPost = "_a", HairPost = "_a", TopPost = "_apron", LegsPost = "_a", CanSave = true },
	{ Name = "customer_anna", Groups = "customer", WalkSpeed = 3, BoneRig = "guest_rig", HairPost = "_b" },
	{ Name = "customer_ben", Groups = "customer", WalkSpeed = 2.5, BoneRig = "guest_rig",
	  Scale = 1.05 },
	{ Name = "customer_cleo", Groups = "customer", WalkSpeed = 2.8, BoneRig = "guest_rig", HairPost = "_a" },
	{ Name = "assistant", Groups = "staff", WalkSpeed = 2.5, BoneRig = "stylist_rig", TopPost = "_shirt",
	  Logic = "scripted_actor[tidy]" },
	-- The chapter's clients: three young women told apart by their blouses and a slower elderly
	-- lady. Their hair colours come from haircolors.lua.
	{ Name = "girl_01", Groups = "customer", WalkSpeed = 3, BoneRig = "girl_rig", TopPost = "_a" },
	{ Name = "girl_02", Groups = "customer", WalkSpeed = 3.2, BoneRig = "girl_rig", TopPost = "_b" },
	{ Name = "girl_03", Groups = "customer", WalkSpeed = 2.8, BoneRig = "girl_rig" },
	{ Name = "granny_01", Groups = "customer", WalkSpeed = 1.8, BoneRig = "granny_rig", AnimationSpeedScale = 0.85 },
	-- The mini-game lab's client: she sits at the lab's table for as long as the lab is open.
	{ Name = "customer", Groups = "customer", WalkSpeed = 3, BoneRig = "girl_rig", TopPost = "_a",
	  Logic = "scripted_actor[lab_client]" },
	-- The level's unseen "system" actor, made when a level first needs it: it runs what nobody is
	-- seen doing, such as a vacated station turning dirty before its seats are free again.
	{ Name = "invisibubble" },
}
