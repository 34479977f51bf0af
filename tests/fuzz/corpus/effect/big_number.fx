technique { pass { AlphaRef = 0x1FFFFFFFF; } }
