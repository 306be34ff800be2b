Manifest = {
  { File = "extra_levels.pak", FileSize = 123456, CRC = 3735928559, ForceLoad = true, UpdateLocs = true,
    SHA256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
  { File = "music-2.pak", FileSize = 42, CRC = 0, SHA256 = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD" },
  { File = "no_sha.pak", FileSize = 42, CRC = 0 },
}
