COMMENTS( Music cues, in cue order. Data: file in Resources\Music\, then flags; cues stream
          unless marked "static". )

ENUM_TAG(MUSIC_INDOOR)  DATA_TAG("MUSIC_INDOOR.ogg", "looping")
ENUM_TAG(MUSIC_MORNING) DATA_TAG("MUSIC_MORNING.ogg", "looping")
ENUM_TAG(MUSIC_EVENING) DATA_TAG("MUSIC_EVENING.ogg", "looping")
ENUM_TAG(MUSIC_NIGHT)   DATA_TAG("MUSIC_NIGHT.ogg", "looping")
