Softbody = { Image = "../../etc/passwd", Width = 100000, Height = 100000 }
