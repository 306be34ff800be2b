-- How popups come and go. A popup plays "StartAnimations" when it opens and "EndAnimations"
-- when it closes; a key holding a list of names picks one of them at random each time. An
-- animation is a list of steps played one after another: "XFade" {from, to} fades the panel,
-- "From"/"To" move it ("RelativePos": offsets from where the panel stands), "Duration" is
-- each part's length and "Audio" a sound played as the animation starts.
StartAnimations = { "PopupDropIn", "PopupFadeIn" }
EndAnimations = { "PopupFadeOut" }

-- Appears a little above its place, then slides down into it. One step only: a second
-- relative step would be measured from where the first one put the panel.
PopupDropIn =
{
	{ Duration = 0.15, RelativePos = true, From = { 0, -0.1 }, To = { 0, 0 }, XFade = { 0, 1 }, Audio = "pop" },
}

PopupFadeIn =
{
	{ Duration = 0.2, XFade = { 0, 1 }, Audio = "pop" },
}

PopupFadeOut =
{
	{ Duration = 0.15, XFade = { 1, 0 } },
}
