-- The demo lists of the test salon (levels/salon_test.lua): actor name -> action list. Each
-- list starts again when the actor's queue runs dry. The stylist has none: she is the player's.
-- The assistant opens the salon with a flag that the others test; the demo customers walk to
-- spots of their own by the bottom wall and leave by the door. They keep off the queue spots:
-- a demo customer in a line would hold up the paying guests behind it.
Scripts =
{
	-- A branch runs after the rest of its own set, so the if_then is last and holds the rest.
	assistant = "glow[2], go_wp[2], dialog[SALON_WELCOME, dialog, 2], set_flag[salon_open], "
		.. "if_then[check_flag[salon_open], [floater[SALON_OPEN, 255, 215, 0, 255], go_wp[1], wait[2]]]",
	customer_anna = "go_wp[3], wait[3], dialog[SALON_THANKS, dialog, 2], go_exit, wait[2]",
	customer_ben = "go_wp[4], wait[3], emote[happy, 2], go_exit, wait[2]",
	customer_cleo = "go_wp[5], if_then[check_flag[salon_open], [emote[happy, 2]]], wait[3], go_exit, wait[2]",
}
