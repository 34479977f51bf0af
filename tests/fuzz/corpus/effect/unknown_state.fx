technique { pass { Frob = 1; } }
