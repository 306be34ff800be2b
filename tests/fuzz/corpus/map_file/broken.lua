BG = {
