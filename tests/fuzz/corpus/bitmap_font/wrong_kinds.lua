Img = ""
Font = "digits"
