-- The rigs the actors are built on: animations, part groups and the nodes their floaters,
-- dialogs and bubbles hang from. Bubble nodes are taken from the middle of the head, dialog and
-- floater nodes from the feet; each sits just above the hair (tools/actors/ draws the rigs).
-- Dialog nodes count from the top-left corner of the actor's tile (a tile above her feet) and
-- are a fixed number of pixels at any zoom: the stylist (103 pixels tall at 1366 x 768, 145 at
-- 1920 x 1080) has her top node at the top of her hair and her side nodes beside her head, so a
-- line she speaks points at her at either size.
BoneRigs =
{
	{ Name = "stylist_rig", BaseAnim = "stylist_base", HeadAnim = "stylist_head",
	  SkinGroup = "arm_l,arm_r,head", HairGroup = "hair", TopGroup = "torso", LegsGroup = "leg_l,leg_r",
	  FloaterNodes = "center[0,-330]", DialogNodes = "top[22,-162] left[-25,-126] right[70,-126]",
	  BubbleNodes = "top[0,-60] left[-50,-50] right[50,-50]" },
	{ Name = "guest_rig", BaseAnim = "guest_base", HeadAnim = "guest_head",
	  SkinGroup = "arm_l,arm_r,head", HairGroup = "hair", TopGroup = "torso", LegsGroup = "leg_l,leg_r",
	  FloaterNodes = "center[0,-380]", DialogNodes = "top[0,-395] left[-60,-375] right[60,-375]",
	  BubbleNodes = "top[0,-60] left[-52,-50] right[52,-50]" },
	-- The chapter's clients: the girls on the guests' build, the granny a little shorter. Their
	-- hair part "hair01" is the one the game tints and restyles.
	{ Name = "girl_rig", BaseAnim = "girl_base", HeadAnim = "girl_head",
	  SkinGroup = "arm_l,arm_r,head", HairGroup = "hair01", TopGroup = "torso", LegsGroup = "leg_l,leg_r",
	  FloaterNodes = "center[0,-380]", DialogNodes = "top[0,-395] left[-60,-375] right[60,-375]",
	  BubbleNodes = "top[0,-60] left[-52,-50] right[52,-50]" },
	{ Name = "granny_rig", BaseAnim = "granny_base", HeadAnim = "granny_head",
	  SkinGroup = "arm_l,arm_r,head", HairGroup = "hair01", TopGroup = "torso", LegsGroup = "leg_l,leg_r",
	  FloaterNodes = "center[0,-360]", DialogNodes = "top[0,-375] left[-60,-355] right[60,-355]",
	  BubbleNodes = "top[0,-60] left[-54,-50] right[54,-50]" },
}
