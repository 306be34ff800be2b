-- Layers of the panels. A panel brought to the top stays below the visible panels of higher
-- layers. From the bottom: room, game_ui, game_overlay, game_message, menu, menu_message,
-- system. A panel without a row has no layer and always goes to the very top.
UILayer =
{
	{ Panel = "main_menu", Layer = "menu" },
}
