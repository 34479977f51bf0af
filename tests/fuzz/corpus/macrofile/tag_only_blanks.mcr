ENUM_TAG(   
	