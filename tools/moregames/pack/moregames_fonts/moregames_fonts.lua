-- The pack's fonts, resolved through fontconfig like the game's own.
Fonts =
{
	default =
	{
		{ Name = "moregamesfont", Face = "DejaVu Sans", Width = 18, Height = 18 },
	},
}
