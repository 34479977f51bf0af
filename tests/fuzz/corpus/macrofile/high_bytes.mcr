ENUM_TAG(едц)
DATA_TAG("€ю.wav", "А")
