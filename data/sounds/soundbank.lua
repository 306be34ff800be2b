-- The demo sound bank: one row per variant. Rows of one Name form one entry; Level rows choose
-- by how often the sound was asked for in a frame, Cyclic rows play in turn, others at random.
SoundBank = {
	{ Name = "button_press", Filename = "sounds/button_press.wav", SoundBias = 0.8 },
	{ Name = "button_over", Filename = "sounds/button_over.wav", SoundBias = 0.5 },
	{ Name = "button_rollover", Filename = "sounds/button_rollover.wav", SoundBias = 0.5 },
	{ Name = "screen_transition", Filename = "sounds/screen_transition.wav", SoundBias = 0.6 },
	{ Name = "textbox_new_text", Filename = "sounds/textbox_new_text.wav", SoundBias = 0.6 },
	{ Name = "sparkle", Filename = "sounds/sparkle.wav", SoundBias = 0.6 },

	{ Name = "pop", Filename = "sounds/pop_1.wav", PitchRand = 0.05 },
	{ Name = "pop", Filename = "sounds/pop_2.ogg", PitchRand = 0.05 },
	{ Name = "pop", Filename = "sounds/pop_3.wav", PitchRand = 0.05 },

	{ Name = "chime", Filename = "sounds/chime_low.wav", Level = -1 },
	{ Name = "chime", Filename = "sounds/chime_mid.wav", Level = 2 },
	{ Name = "chime", Filename = "sounds/chime_high.wav", Level = 4 },

	{ Name = "tick", Filename = "sounds/tick_1.wav", Cyclic = true, PitchRandMin = 0.95, PitchRandMax = 1.05 },
	{ Name = "tick", Filename = "sounds/tick_2.wav", Cyclic = true, PitchRandMin = 0.95, PitchRandMax = 1.05 },

	{ Name = "hum", Filename = "sounds/hum_loop.ogg", SoundBias = 0.4, ForceCache = 1 },

	-- The payment run: the n-th coin of a run plays coin<n>, each a step higher.
	{ Name = "coin1", Filename = "sounds/coin1.wav" },
	{ Name = "coin2", Filename = "sounds/coin2.wav" },
	{ Name = "coin3", Filename = "sounds/coin3.wav" },
	{ Name = "coin4", Filename = "sounds/coin4.wav" },
	{ Name = "coin5", Filename = "sounds/coin5.wav" },
	{ Name = "coin6", Filename = "sounds/coin6.wav" },
	{ Name = "coin7", Filename = "sounds/coin7.wav" },
	{ Name = "coin8", Filename = "sounds/coin8.wav" },
	{ Name = "coin9", Filename = "sounds/coin9.wav" },

	-- The register's state sound as it takes a payment.
	{ Name = "till", Filename = "sounds/till.wav" },

	{ Name = "product_upgrade", Filename = "sounds/product_upgrade.wav" },
	{ Name = "EventItemCompleted", Filename = "sounds/event_item_completed.wav" },
	{ Name = "EventCompleted", Filename = "sounds/event_completed.wav" },

	-- The HUD: an item flying into or out of the inventory, and a chime for each star reached.
	{ Name = "item_fly", Filename = "sounds/pop_1.wav" },
	{ Name = "1star_score_reached", Filename = "sounds/chime_low.wav" },
	{ Name = "2star_score_reached", Filename = "sounds/chime_mid.wav" },
	{ Name = "3star_score_reached", Filename = "sounds/chime_high.wav" },

	{ Name = "greeting", Filename = "sounds/greeting.ogg", Localized = true },

	-- The settings panel's volume tests.
	{ Name = "sound_test", Filename = "sounds/sound_test.wav" },
	{ Name = "vo_test", Filename = "sounds/vo_test.wav" },

	-- The mini-games: the hair wash's shampoo loop and the painting games' brush.
	{ Name = "mg_shampoo", Filename = "sounds/mg_shampoo.wav", SoundBias = 0.6 },
	{ Name = "mg_brush", Filename = "sounds/mg_brush.wav", SoundBias = 0.6 },

	-- The cutscene stage's audience, tracked and stopped with its scene.
	{ Name = "stage_murmur", Filename = "sounds/stage_murmur.ogg", SoundBias = 0.5 },
	-- The arrange games: a stone taken up or laid down.
	{ Name = "mg_stone", Filename = "sounds/mg_stone.wav", SoundBias = 0.6 },
	-- The mud game's pouring loop and the vials' droplet.
	{ Name = "mg_pour", Filename = "sounds/mg_pour.wav", SoundBias = 0.6 },
	{ Name = "mg_drop", Filename = "sounds/mg_drop.wav", SoundBias = 0.6 },
	-- The hair cut's snip and the make-up table's pick.
	{ Name = "mg_snip", Filename = "sounds/mg_snip.wav" },
	{ Name = "mg_pick", Filename = "sounds/mg_pick.wav" },
	-- The map: a node's click, and the padlock of a day not open yet.
	{ Name = "ui_click", Filename = "sounds/button_press.wav", SoundBias = 0.8 },
	{ Name = "fx_padlock", Filename = "sounds/tick_2.wav", SoundBias = 0.8 },
}
