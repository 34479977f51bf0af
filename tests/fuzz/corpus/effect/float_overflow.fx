float f = 1e999;
