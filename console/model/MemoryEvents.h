// Numbers of the change events raised through the memory's notifier, with the meaning of the
// values each carries (value 5 is 0 unless stated). Library and collection events raised by
// their own code use the same notifier.
#pragma once

enum TMemoryEvent : int {
    kEventChannelsPaired = 26,     // pair module, channel a, channel b, resetBoth
    kEventDirtyMarked = 27,        // client mask AND the module's dirty-set mask, module, element, channel
    kEventValueStored = 28,        // stored value, module, element, channel (client mask 8191)
    kEventDirtyAnnounced = 30,     // client mask AND dirty-set mask, module, element, channel
    kEventRulesSwitched = 32,      // new state 0 or 1 (client mask 8191)
    kEventChannelsUnpaired = 36,   // pair module, channel a, channel b
    kEventCollectionRecalled = 37, // collection index, 0, 0xFFFF, channel
    kEventPreviewSwitched = 41,
    kEventLinkedLibraryRecalled = 42,
    kEventHeadAmpUnitsChanged = 43,
    kEventEditRefused = 44,    // refused value, module, element, channel (client mask 8191)
    kEventRuleChange = 45,     // a rule is about to change a parameter on behalf of another change
    kEventSelectedChannel = 56 // kind, channel
};

// Client masks: one bit per dirty set.
enum : unsigned {
    kClientAll = 8191,
    kClientObservers = 2,
    kClientConsole = 32,
    kClientAllButConsole = 8159,
    kClientPreviewDefault = 26,  // sets 1, 3 and 4: what a preview write may mark after the build
    kRecallExcludedClients = 616 // sets 3, 5, 6 and 9: never marked by a recall
};
