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

	{ Name = "greeting", Filename = "sounds/greeting.ogg", Localized = true },

	-- The settings panel's volume tests.
	{ Name = "sound_test", Filename = "sounds/sound_test.wav" },
	{ Name = "vo_test", Filename = "sounds/vo_test.wav" },
}
