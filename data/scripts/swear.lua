-- Words the player cannot type into a name. The first entry replaces whole words ("From",
-- also with a plural s; "?" matches any one letter) and fragments anywhere ("FromSubstr");
-- the second entry's words are replaced anywhere, also inside longer words.
Swear =
{
	{
		From = { "darn", "d?mn", "heck", "crud" },
		FromSubstr = { "fiddlesticks" },
		To = "***",
	},
	{
		From = { "blast", "drat" },
		To = "***",
	},
}
