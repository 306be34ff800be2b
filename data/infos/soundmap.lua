-- What each name of the sound bank and of the music folder is to the game: music tracks (in
-- the rotation set "default"), stings, loops, and sounds that play once at a time ("unique")
-- or stop their earlier play ("interrupt"). Bank names not listed here are plain sounds.
SoundMap = {
	{ Name = "main_theme", Type = "music", Set = "default" },
	{ Name = "second_theme", Type = "music", Set = "default" },
	-- The metagame room's radio; not in the rotation.
	{ Name = "let_you_go", Type = "music", Set = "room" },
	{ Name = "sting_win", Type = "sting_pause" },
	{ Name = "hum", Type = "loop" },
	{ Name = "greeting", Type = "unique" },
	{ Name = "tick", Type = "interrupt" },
}
