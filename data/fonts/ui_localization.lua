-- Fonts and font scales of single widgets in single languages, for texts that do not fit
-- otherwise. "Name" is the widget's name; a row without "Font" keeps the widget's font, one
-- without "Scale" its scale. In a language without a row the widget keeps its own.
UILocalization =
{
	{ Name = "Version", Language = "german", Font = "Default", Scale = 0.7 },
}
