-- The boot splash: pages shown one after another before loading, each fading in from black,
-- staying and fading out. Times are seconds; a key, a click or the video's skip button skips.
Pages =
{
	-- The publisher's logo (a sprite of distro/sprites.lua) with a chime as it comes in.
	{
		Type = "sprite",
		Image = "distro_logo",
		Sound = "chime",
		FadeIn = 0.5,
		StayTime = 1.5,
		FadeOut = 0.5,
	},
	-- The intro clip, as long as the video itself, filling the screen.
	{
		Type = "theora",
		Image = "video/intro.ogv",
		FadeIn = 0.25,
		FadeOut = 0.25,
		Fullscreen = true,
	},
}
