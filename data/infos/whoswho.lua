-- The who's-who pages.
Whoswho =
{
	{ Name = "self", CharName = "WHO_SELF_NAME", BioText = "WHO_SELF_BIO" },
}
