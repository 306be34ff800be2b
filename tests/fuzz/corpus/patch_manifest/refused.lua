Manifest = {
  { File = "../escape.pak", FileSize = 10, CRC = 1 },
  { File = "/abs/x.pak", FileSize = 10, CRC = 1 },
  { File = "UPPER.PAK", FileSize = 10, CRC = 1 },
  { File = "neg.pak", FileSize = -1, CRC = -1 },
  { File = "frac.pak", FileSize = 0.5, CRC = 4294967296 },
  { File = "huge.pak", FileSize = 1e300 },
  { File = "x.pak.tmp", FileSize = 3 },
  "string",
  { },
}
