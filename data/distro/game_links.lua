-- The game's own more-games entries; the demo has none of its own: its catalogue comes from
-- the pack "moregames.arc" (moregames_distro/game_links.lua), read after this table.
GameLinks =
{
}
