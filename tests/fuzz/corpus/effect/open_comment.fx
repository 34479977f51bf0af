/* open comment
