-- The credits of the demo, read by the credits screen. Each line of CREDITS is one line on
-- the screen: "#" starts a big header, "*" a small header, "" leaves a gap. A version tag in
-- square brackets keeps the line only in builds that have the tag ("!" for builds without).
-- Headings and sentences are string-table keys (tools/lang/), shown in the player's language;
-- names are shown as they stand.
CREDITS =
{
	"#Salon Zel",
	"",
	"*CREDITS_GAME_DESIGN",
	"Mira Okonkwo",
	"Tomas Brandvold",
	"",
	"*CREDITS_PROGRAMMING",
	"Ines Harlan",
	"Pavel Sudek",
	"Ruth Calloway",
	"",
	"*CREDITS_ART",
	"Leandro Vasquez",
	"Kaori Ishida",
	"",
	"*CREDITS_MUSIC",
	"Dario Feld",
	"",
	"*CREDITS_EXTENDED_TEAM [vt]",
	"Helga Moreau [vt]",
	"",
	"#CREDITS_THANKS",
	"CREDITS_THANKS_PLAYERS",
	"CREDITS_THANKS_FAMILIES",
	"",
	"#",
	"CREDITS_THANK_YOU",
	"",
	"",
}

-- Text styles: fonts of fonts/fonts.lua, a scale and a colour {r, g, b, a}.
FONTS =
{
	BigHeader = { Font = "Title", Scale = 1.0, Color = { 1, 0.92, 0.96, 1 } },
	SmallHeader = { Font = "gamefont", Scale = 1.0, Color = { 1, 0.85, 0.45, 1 } },
	Default = { Font = "Default", Scale = 0.9, Color = { 1, 1, 1, 1 } },
}

-- Music for the screen: "Music" is requested when it opens; a "Sting" would start at once.
AUDIO =
{
	Music = "second_theme",
}
