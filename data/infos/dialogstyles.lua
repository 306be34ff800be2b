-- How a dialog or a tip bubble is drawn: "SpriteSet" names the frame's sprites, its nine slices
-- and a tip style's points (SpriteSet .. "_tl" and so on, hst/sprites.lua).
DialogStyles =
{
	{ Name = "dialog", SpriteSet = "dialog_frame", HasHeading = true, HeadingScale = 1.2,
	  HeadingOffsetY = 8.0, TextOffsetX = 12.0, TextOffsetY = 32.0, TextOffsetBottomY = 8.0 },
	{ Name = "tipbubble", SpriteSet = "tip_frame", HasTipPoint = true, TextOffsetX = 8.0,
	  TextOffsetY = 8.0, TextOffsetBottomY = 8.0, Stretch = true },
}
