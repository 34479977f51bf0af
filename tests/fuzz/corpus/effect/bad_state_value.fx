technique { pass { ZFunc = Sometimes; } }
