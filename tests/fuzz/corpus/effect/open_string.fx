string s = "open
