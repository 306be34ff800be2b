-- What the player can buy for the room with diamonds (one for each event completed): the room's
-- layer before the purchase, after it, and while the bought piece is switched on. The radio's
-- "on" look plays its own song.
Metagame =
{
	{ Name = "meta_01", LayerHidden = "radio_hidden", LayerRevealed = "radio_off", LayerActive = "radio_on", Price = 1 },
	{ Name = "meta_02", LayerHidden = "lamp_hidden", LayerRevealed = "lamp_off", LayerActive = "lamp_on", Price = 1 },
	{ Name = "meta_03", LayerHidden = "plant_hidden", LayerRevealed = "plant", Price = 2 },
}
