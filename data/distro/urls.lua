-- The game's own link rows; the demo's come from the pack (moregames_distro/urls.lua).
Urls =
{
}
