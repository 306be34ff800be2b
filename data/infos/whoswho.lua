-- The who's-who pages, each named like the character widget it describes ("ww_char1" ..).
Whoswho =
{
	{ Name = "ww_char1", CharName = "WHO_SELF_NAME", BioText = "WHO_SELF_BIO" },
}
