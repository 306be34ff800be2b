-- What the player can buy for the room between levels: the room's layer before the purchase,
-- after it, and while the bought piece is switched on.
Metagame =
{
	{ Name = "lamp", LayerHidden = "lamp_hidden", LayerRevealed = "lamp_off", LayerActive = "lamp_on", Price = 150 },
	{ Name = "plant", LayerHidden = "plant_hidden", LayerRevealed = "plant", Price = 100 },
	{ Name = "radio", LayerHidden = "radio_hidden", LayerRevealed = "radio_off", LayerActive = "radio_on", Price = 250 },
}
