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
}
