Manifest = {
  { File = "extra_levels.pak", FileSize = 123456, CRC = 3735928559, ForceLoad = true, UpdateLocs = true },
  { File = "music-2.pak", FileSize = 42, CRC = 0 },
}
