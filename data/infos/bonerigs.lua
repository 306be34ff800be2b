-- The rigs the actors are built on: animations, part groups and the nodes their floaters,
-- dialogs and bubbles hang from.
BoneRigs =
{
	{ Name = "stylist_rig", BaseAnim = "stylist_base", HeadAnim = "stylist_head",
	  SkinGroup = "arm_l,arm_r,face", HairGroup = "hair", TopGroup = "torso", LegsGroup = "leg_l,leg_r",
	  FloaterNodes = "head[0,-40]", DialogNodes = "head[0,-60]", BubbleNodes = "head[20,-50]" },
	{ Name = "guest_rig", BaseAnim = "guest_base", HeadAnim = "guest_head",
	  SkinGroup = "face", HairGroup = "hair", TopGroup = "torso", LegsGroup = "legs",
	  BubbleNodes = "head[20,-50] hand[10,0]" },
}
