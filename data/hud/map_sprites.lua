-- The world map's sprites: the level nodes (locked, open, and the glowing next one), the
-- stars earned on a node and the player's avatar. Drawn from tools/uiart/data/hud/.
Sprites =
{
	{ Name = "node_gray", ImageFile = "hud/map_node_gray.png", SpriteC = 1 },
	{ Name = "node_unlocked", ImageFile = "hud/map_node_unlocked.png", SpriteC = 1 },
	{ Name = "node_active", ImageFile = "hud/map_node_active.png", SpriteC = 1 },
	{ Name = "star_empty", ImageFile = "hud/map_star_empty.png", SpriteC = 1 },
	{ Name = "star_bronze", ImageFile = "hud/map_star_bronze.png", SpriteC = 1 },
	{ Name = "star_silver", ImageFile = "hud/map_star_silver.png", SpriteC = 1 },
	{ Name = "star_gold", ImageFile = "hud/map_star_gold.png", SpriteC = 1 },
	{ Name = "icon_map_player", ImageFile = "hud/map_avatar.png", SpriteC = 1 },
	-- The avatar's animations (vanim/icon_map_player.va1, vanim/map_rightface_maela.va1) move
	-- her body and her shadow apart.
	{ Name = "map_avatar_body", ImageFile = "hud/map_avatar_body.png", SpriteC = 1 },
	{ Name = "map_avatar_shadow", ImageFile = "hud/map_avatar_shadow.png", SpriteC = 1 },
	-- The chapter map's level nodes: completed and challenge icons, star rows by medal, challenge
	-- medals and markers, the hidden mouse, and the six top strips.
	{ Name = "node_completed", ImageFile = "hud/map_node_completed.png", SpriteC = 1 },
	{ Name = "node_active_bonus", ImageFile = "hud/map_node_active_bonus.png", SpriteC = 1 },
	{ Name = "node_completed_bonus", ImageFile = "hud/map_node_completed_bonus.png", SpriteC = 1 },
	{ Name = "node_star_empty", ImageFile = "hud/map_node_star_empty.png", SpriteC = 1 },
	{ Name = "node_star_silver1", ImageFile = "hud/map_node_star_silver1.png", SpriteC = 1 },
	{ Name = "node_star_silver2", ImageFile = "hud/map_node_star_silver2.png", SpriteC = 1 },
	{ Name = "node_star_silver3", ImageFile = "hud/map_node_star_silver3.png", SpriteC = 1 },
	{ Name = "node_star_gold1", ImageFile = "hud/map_node_star_gold1.png", SpriteC = 1 },
	{ Name = "node_star_gold2", ImageFile = "hud/map_node_star_gold2.png", SpriteC = 1 },
	{ Name = "node_star_gold3", ImageFile = "hud/map_node_star_gold3.png", SpriteC = 1 },
	{ Name = "node_star_rainbow1", ImageFile = "hud/map_node_star_rainbow1.png", SpriteC = 1 },
	{ Name = "node_star_rainbow2", ImageFile = "hud/map_node_star_rainbow2.png", SpriteC = 1 },
	{ Name = "node_star_rainbow3", ImageFile = "hud/map_node_star_rainbow3.png", SpriteC = 1 },
	{ Name = "node_challenge_silver", ImageFile = "hud/map_node_challenge_silver.png", SpriteC = 1 },
	{ Name = "node_challenge_gold", ImageFile = "hud/map_node_challenge_gold.png", SpriteC = 1 },
	{ Name = "node_challenge_rainbow", ImageFile = "hud/map_node_challenge_rainbow.png", SpriteC = 1 },
	{ Name = "node_challenge_empty", ImageFile = "hud/map_node_challenge_empty.png", SpriteC = 1 },
	{ Name = "node_challenge_completed", ImageFile = "hud/map_node_challenge_completed.png", SpriteC = 1 },
	{ Name = "node_challenge_crown", ImageFile = "hud/map_node_challenge_crown.png", SpriteC = 1 },
	{ Name = "node_mouse_found", ImageFile = "hud/map_node_mouse_found.png", SpriteC = 1 },
	{ Name = "node_mouse_hole", ImageFile = "hud/map_node_mouse_hole.png", SpriteC = 1 },
	{ Name = "map_bg_top_01", ImageFile = "hud/map_bg_top_01.png", SpriteC = 1 },
	{ Name = "map_bg_top_02", ImageFile = "hud/map_bg_top_02.png", SpriteC = 1 },
	{ Name = "map_bg_top_03", ImageFile = "hud/map_bg_top_03.png", SpriteC = 1 },
	{ Name = "map_bg_top_04", ImageFile = "hud/map_bg_top_04.png", SpriteC = 1 },
	{ Name = "map_bg_top_05", ImageFile = "hud/map_bg_top_05.png", SpriteC = 1 },
	{ Name = "map_bg_top_06", ImageFile = "hud/map_bg_top_06.png", SpriteC = 1 },
}
