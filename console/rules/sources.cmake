# The console rules (part of libzel7a_console): dynamic ranges and defaults, read overrides, edit
# checks, patch rules, change handlers and the operations they share.
list(APPEND ZEL7A_PART_SOURCES
    ChangeHandlers.cpp
    ChannelState.cpp
    DynamicRanges.cpp
    EditChecks.cpp
    EffectParamLimit.cpp
    LinkGroups.cpp
    PatchChecks.cpp
    ReadOverrides.cpp
    RuleFrame.cpp
    RuleTables.cpp
)
