# The console rules (part of libzel7a_console): edit checks, dynamic ranges,
# change handlers, store and recall hooks.
list(APPEND ZEL7A_PART_SOURCES)

# The effect-type model, the effect display, formatting and tempo rules.
list(APPEND ZEL7A_PART_SOURCES
    EffectData.cpp
    EffectRules.cpp
    EffectFormat.cpp
    CEffectDisp.cpp
)
