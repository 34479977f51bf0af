// sound effects
ENUM_TAG(SFX_STEP)		DATA_TAG("step.wav", "3D")
ENUM_TAG(SFX_FIRE)		DATA_TAG("fire.wav", "3D", "looping")
ENUM_TAG( SFX_CLICK )	DATA_TAG("click.wav", "2D")
