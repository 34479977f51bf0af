COMMENTSA_TAG("a.wav"),")
)3"DENUM_TAG(aceUÿM_TA