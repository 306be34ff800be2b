Manifest = { { File = "a.pak", FileSize = 1 }
