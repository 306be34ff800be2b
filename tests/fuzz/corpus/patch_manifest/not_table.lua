Manifest = 5
