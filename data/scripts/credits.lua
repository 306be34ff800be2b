-- The credits of the demo, read by the credits screen. Each line of CREDITS is one line on
-- the screen: "#" starts a big header, "*" a small header, "" leaves a gap. A version tag in
-- square brackets keeps the line only in builds that have the tag ("!" for builds without).
CREDITS =
{
	"#Salon Zel",
	"",
	"*Game Design",
	"Mira Okonkwo",
	"Tomas Brandvold",
	"",
	"*Programming",
	"Ines Harlan",
	"Pavel Sudek",
	"Ruth Calloway",
	"",
	"*Art",
	"Leandro Vasquez",
	"Kaori Ishida",
	"",
	"*Music and Sound",
	"Dario Feld",
	"",
	"*Extended Edition Team [vt]",
	"Helga Moreau [vt]",
	"",
	"#Thanks",
	"Everyone who played the early builds",
	"Our friends and families",
	"",
	"#",
	"Thank you for playing!",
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
