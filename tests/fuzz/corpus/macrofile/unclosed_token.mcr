DATA_TAG("a", "open
ENUM_TAG(After)
