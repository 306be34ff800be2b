-- How a dialog or a tip bubble is drawn.
DialogStyles =
{
	{ Name = "dialog", SpriteSet = "ui_img/popup_box.png", HasHeading = true, HeadingScale = 1.2,
	  HeadingOffsetY = 8.0, TextOffsetX = 12.0, TextOffsetY = 32.0 },
	{ Name = "tipbubble", SpriteSet = "ui_img/tip_box.png", HasTipPoint = true, TextOffsetX = 8.0,
	  TextOffsetY = 8.0, TextOffsetBottomY = 8.0, Stretch = true },
}
