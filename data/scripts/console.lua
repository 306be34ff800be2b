-- The developer console's settings, as fractions of the screen height: where the newest
-- output line sits and how far down the background reaches.
Console = {
    TextHeight = 0.35,
    BackgroundHeight = 0.45,
}
