# The console rules (part of libzel7a_console): dynamic ranges and defaults, read overrides, edit
# checks, patch rules, change handlers and the operations they share.
list(APPEND ZEL7A_PART_SOURCES
    ChangeHandlers.cpp
    ChannelState.cpp
    DynamicRanges.cpp
    EditChecks.cpp
    InitSteps.cpp
    InputSurround.cpp
    LinkGroups.cpp
    OutputHandlers.cpp
    PanelHandlers.cpp
    PatchChecks.cpp
    PatchHandlers.cpp
    ReadOverrides.cpp
    RecallHooks.cpp
    RecallSafe.cpp
    RuleFrame.cpp
    RuleTables.cpp
    SafeHandlers.cpp
    StripHandlers.cpp
    CueHandlers.cpp
    SurroundHandlers.cpp
    InsertHandlers.cpp
    SetupHandlers.cpp
)

# The effect-type model, the effect display, formatting and tempo rules.
list(APPEND ZEL7A_PART_SOURCES
    EffectData.cpp
    EffectRules.cpp
    EffectFormat.cpp
    CEffectDisp.cpp
)
