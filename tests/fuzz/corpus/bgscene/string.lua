BGScene = "not a table"
