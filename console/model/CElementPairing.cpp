// Stereo pairing of adjacent channels: rewrites both channels' settings through the pair kinds and
// pair actions of the parameter-type rows, sets the pair-link switches and fixes dependent sends.
#include "console/model/CElement.h"

#include "console/model/MemoryEvents.h"
#include "console/model/ModuleNumbers.h"

namespace {

// A row ties a pair module to the codes that parameters report through pairKindOf and
// pairActionOf, so its numbers must agree with the parameter-type rows.
struct PairModule {
    int module;
    int kind;      // pair kind followed by the modules of this pair module
    int firstLink; // the pair-link switches (L - 1); the gang switches are L
    int topAction; // T of the six pair-action codes
};

// Kinds 1 to 4 mark values that are copied, and 5 to 12 are the link and gang switches, two per
// row. Action codes come in blocks of six: the mix row with top 12 owns 7 to 12, so a new row
// would need a block of its own.
constexpr PairModule kPairModules[] = {{NSModule::kInputPair, 1, 5, 6},
                                       {NSModule::kMixPair, 2, 7, 12},
                                       {NSModule::kMatrixPair, 3, 9, 18},
                                       {NSModule::kStereoPair, 4, 11, 24}};

const PairModule* findPairModule(int module) {
    for (const PairModule& p : kPairModules)
        if (p.module == module)
            return &p;
    return nullptr;
}

// The range test relies on the tracking recall modules having consecutive numbers.
bool isTrackingRecall(int module) {
    return module >= NSModule::kSetupTrackingRecallIn && module <= NSModule::kSetupTrackingRecallStereo;
}

bool isCueModule(int module) {
    return module >= NSModule::kSetupCueInput && module <= NSModule::kSetupCueStereo;
}

// The module and channels are checked first, also for a channel paired with itself (which then
// does nothing). Null when the arguments are refused or there is nothing to do.
const PairModule* checkPair(CMixerMemory* memory, int pairModule, int a, int b, TMemResult* code) {
    const PairModule* pm = findPairModule(pairModule);
    const CElement* pair = memory->element(pairModule);
    *code = kErrOutOfRange;
    // Neighbours pass in either order, so (3, 2) is accepted like (2, 3), while (2, 4) is refused.
    if (pm == nullptr || pair == nullptr || a < 0 || b < 0 || a >= pair->channelCount() ||
        b >= pair->channelCount() || (a != b && a - b != 1 && b - a != 1))
        return nullptr;
    *code = kErrNone;
    // Null together with kErrNone means success without work, so callers return the code as it is
    // instead of taking null for an error.
    return a == b ? nullptr : pm;
}

} // namespace

// Visits the parameters of the modules in the inclusive number range that the memory keeps for
// this kind. It does not filter by kind: fn also gets the other parameters of those modules and
// has to test pairKindOf itself.
template <typename Fn> void CElement::forPairKind(int kind, Fn fn) {
    const auto& range = m_memory->kindRange(kind);
    // A range that starts below zero is cut to begin at module 0, and one that ends below its
    // start visits nothing.
    for (int m = range[0] < 0 ? 0 : range[0]; m <= range[1]; m++) {
        CElement* e = m_memory->element(m);
        if (e == nullptr || !e->hasPairKindParams())
            continue;
        for (int p = 0; p < e->paramCount(); p++)
            fn(e, p);
    }
}

// Looks the parameter's kind up in the pair table. Link and gang kinds such as 5 or 6 match no
// row, so they give module 0 and kErrNotAvailable like any kind outside 1 to 4.
TMemResult CElement::pairModuleForKind(int element, int* module) const {
    const int kind = pairKindOf(element);
    for (const PairModule& p : kPairModules)
        if (p.kind == kind) {
            *module = p.module;
            return kErrNone;
        }
    *module = 0;
    return kErrNotAvailable;
}

// The channels of the level table are the sending buses, and a and b are two of its matrix
// columns. The pan table has one column per matrix pair, hence b / 2: matrices 2 and 3 share pan
// column 1, whichever of them is b.
void CElement::pairSendTable(int levelModule, int panModule, int sourcePairModule, int a, int b,
                             bool resetBoth, std::uint32_t clientMask) {
    CElement* level = m_memory->element(levelModule);
    CElement* pan = m_memory->element(panModule);
    CElement* source = m_memory->element(sourcePairModule);
    if (level == nullptr || pan == nullptr || source == nullptr)
        return;
    for (int i = 0; i < level->channelCount(); i++) {
        if (resetBoth) {
            // Both columns take the default of element 0, so the two matrices start out equal.
            const int v = level->staticDefault(0);
            setModuleValueAndDirty(levelModule, i, a, v, clientMask);
            setModuleValueAndDirty(levelModule, i, b, v, clientMask);
            setModuleValueAndDirty(panModule, i, b / 2, pan->staticDefault(b / 2), clientMask);
        } else {
            setModuleValueAndDirty(levelModule, i, b, level->readRaw(i, a, 2), clientMask);
            setModuleValueAndDirty(panModule, i, b / 2, 0, clientMask);
        }
    }
    // After a reset both channels of a paired source hold the same default, so there is nothing
    // left to level out.
    if (resetBoth)
        return;
    // A paired source sends at one level: the lower of the two is raised to the higher.
    for (int i = 0; i + 1 < level->channelCount(); i += 2) {
        if (source->readRaw(i, NSModule::kPair, 2) == 0)
            continue;
        // With 600 on channel i and 700 on i + 1, channel i is raised to 700 in both columns.
        // Column b must be written as well, because the loop above has already filled it with the
        // lower value.
        const int low = level->readRaw(i, a, 2);
        const int high = level->readRaw(i + 1, a, 2);
        if (low == high)
            continue;
        const int channel = low < high ? i : i + 1;
        const int value = low < high ? high : low;
        setModuleValueAndDirty(levelModule, channel, a, value, clientMask);
        setModuleValueAndDirty(levelModule, channel, b, value, clientMask);
    }
}

// Matrices are fed by mix and by stereo buses, so a matrix pair changes two send tables, each
// levelled by the pair switches of its own source buses.
void CElement::pairBusToMatrixSends(int a, int b, bool resetBoth, std::uint32_t clientMask) {
    pairSendTable(NSModule::kMixToMatrixLevel, NSModule::kMixToMatrixPan, NSModule::kMixPair, a, b, resetBoth,
                  clientMask);
    pairSendTable(NSModule::kStereoToMatrixLevel, NSModule::kStereoToMatrixPan, NSModule::kStereoPair, a, b,
                  resetBoth, clientMask);
}

// Sets the sends of the inputs to both mixes, then the one pan that the two mixes share. A mix
// owns three send elements from 3 * mix + 3 on: mix 0 has 3 to 5, mix 1 has 6 to 8.
void CElement::pairMixSends(int a, int b, bool resetBoth, std::uint32_t clientMask) {
    using namespace NSModule;
    CElement* sends = m_memory->element(kInputToMix);
    CElement* pans = m_memory->element(kInputToMixPan);
    CElement* inputPan = m_memory->element(kInputPan);
    CElement* inputPair = m_memory->element(kInputPair);
    CElement* mixType = m_memory->element(kMixType);
    if (sends == nullptr || pans == nullptr || inputPan == nullptr || inputPair == nullptr ||
        mixType == nullptr)
        return;
    // The integer division gives one pan element per mix pair: mixes 4 and 5 give 9 / 4 = 2.
    const int panElement = (a + b) / 4;
    for (int i = 0; i < sends->channelCount(); i++) {
        if (resetBoth) {
            // A mix of the fixed type gets 823 as its level instead of the default. The type is
            // read from a alone and decides for both mixes.
            const int level = mixType->readRaw(a, kMixTypeFix, 2) == 1 ? 823 : sends->staticDefault(5);
            for (int mix : {a, b}) {
                setModuleValueAndDirty(kInputToMix, i, 3 * mix + 3, sends->staticDefault(3), clientMask);
                setModuleValueAndDirty(kInputToMix, i, 3 * mix + 4, sends->staticDefault(4), clientMask);
                setModuleValueAndDirty(kInputToMix, i, 3 * mix + 5, level, clientMask);
            }
        } else {
            for (int k = 3; k <= 5; k++)
                setModuleValueAndDirty(kInputToMix, i, 3 * b + k, sends->readRaw(i, 3 * a + k, 2),
                                       clientMask);
        }

        // An input that follows pan takes its channel pan, and in pan mode 3 it is enough that its
        // partner follows. Otherwise the pan is 0, except for a paired input in another pan mode:
        // there an even input goes to the minimum and an odd one to the maximum.
        const bool follows = sends->readRaw(i, kFollowPan, 2) == 1;
        const int panMode = inputPan->readRaw(i, kPanMode, 2);
        // i ^ 1 is the other input of an even and odd pair: 6 gives 7, and 7 gives 6.
        const bool partnerFollows = sends->readRaw(i ^ 1, kFollowPan, 2) == 1;
        int pan;
        if (follows || (panMode == 3 && partnerFollows))
            pan = inputPan->readRaw(i, kChannelPan, 2);
        else if (panMode == 3 || inputPair->readRaw(i, kPair, 2) != 1)
            pan = 0;
        else
            pan = (i & 1) ? pans->maxValue(panElement, i) : pans->minValue(panElement, i);
        setModuleValueAndDirty(kInputToMixPan, i, panElement, pan, clientMask);
    }
}

// Makes b match a or, with resetBoth, resets both channels, and then switches the pair on. Sends
// come first, then the parameters selected by kind or action, then the pair switch and the paste
// filters. Listeners are told last, when the new state is complete.
TMemResult CElement::pairChannels(int pairModule, int a, int b, std::uint8_t resetBoth,
                                  std::uint32_t clientMask) {
    using namespace NSModule;
    TMemResult code;
    const PairModule* pm = checkPair(m_memory, pairModule, a, b, &code);
    if (pm == nullptr)
        return code;
    CElement* pair = m_memory->element(pairModule);

    // A pair switch that is already on is lowered with a client mask of 0 and goes up again only
    // after the settings below have been rewritten.
    if (pair->readRaw(a, kPair, 2) != 0)
        setModuleValueAndDirty(pairModule, a, kPair, 0, 0);

    if (pairModule == kMixPair) {
        pairMixSends(a, b, resetBoth != 0, clientMask);
        // Where two matrices are paired, mix b takes over mix a's levels to both of them. Levels
        // to unpaired matrices are not copied here.
        if (!resetBoth)
            if (CElement* matrixPair = m_memory->element(kMatrixPair))
                for (int i = 0; i + 1 < 8 && i + 1 < matrixPair->channelCount(); i += 2)
                    if (matrixPair->readRaw(i, kPair, 2) == 1)
                        if (CElement* level = m_memory->element(kMixToMatrixLevel))
                            for (int k : {i, i + 1})
                                setModuleValueAndDirty(kMixToMatrixLevel, b, k, level->readRaw(a, k, 2),
                                                       clientMask);
    } else if (pairModule == kMatrixPair) {
        pairBusToMatrixSends(a, b, resetBoth != 0, clientMask);
        // Matrix n has its row at n + 24 in this module, so matrices 2 and 3 use rows 26 and 27.
        if (CElement* chSel = m_memory->element(kSetupGlobalPasteChSelOut)) {
            if (!resetBoth) {
                setModuleValueAndDirty(kSetupGlobalPasteChSelOut, b + 24, 0, chSel->readRaw(a + 24, 0, 2),
                                       clientMask);
            } else {
                setModuleValueAndDirty(kSetupGlobalPasteChSelOut, a + 24, 0, 0, clientMask);
                setModuleValueAndDirty(kSetupGlobalPasteChSelOut, b + 24, 0, 0, clientMask);
            }
        }
    }

    const int gang = pm->firstLink + 1;
    if (!resetBoth) {
        // The gang switches go off on both channels before any value is copied and come back on in
        // a pass of their own afterwards. With a single pass, modules early in the range would be
        // ganged while later ones are still being copied.
        forPairKind(pm->kind, [&](CElement* e, int p) {
            if (e->pairKindOf(p) == gang) {
                e->setValue(a, p, 0, 0, 2);
                e->setValue(b, p, 0, 0, 2);
            }
        });
        const CElement* cue = m_memory->element(kSetupCue);
        const bool cueLast = cue != nullptr && cue->readRaw(0, kCueLast, 2) == 1;
        forPairKind(pm->kind, [&](CElement* e, int p) {
            const int kind = e->pairKindOf(p);
            const int m = int(e->moduleNumber());
            if (kind == pm->kind) {
                const int v = e->readRaw(a, p, 2);
                // While kCueLast is 1, a cue that has to go on is stored directly instead of
                // through setValue; one that has to go off still uses setValue.
                if (isCueModule(m) && cueLast) {
                    if (v == 1)
                        setModuleValueAndDirty(m, b, p, 1, clientMask);
                    else
                        e->setValue(b, p, 0, clientMask, 2);
                } else if (isTrackingRecall(m)) {
                    setModuleValueAndDirty(m, b, p, v, clientMask);
                } else {
                    e->setValue(b, p, v, clientMask, 2);
                }
            } else if (kind == pm->firstLink) {
                e->setValue(a, p, 1, clientMask, 2);
                e->setValue(b, p, 1, clientMask, 2);
            }
        });
        forPairKind(pm->kind, [&](CElement* e, int p) {
            if (e->pairKindOf(p) == gang) {
                e->setValue(a, p, 1, clientMask, 2);
                e->setValue(b, p, 1, clientMask, 2);
            }
        });
    } else {
        // The six codes up to top select the reset. For mix pairs with top 12, code 7 sets the
        // minimum, 8 the maximum, 9 the default, 10 opposite ends, 11 the value 1, and 12 marks
        // the gang switch.
        const int top = pm->topAction;
        // Actions are looked up on the parameters of all modules, not just in the module range of
        // a kind as in the copying branch.
        const auto everyParam = [&](auto fn) {
            for (std::uint32_t m = 0; m < m_memory->elementCount(); m++) {
                CElement* e = m_memory->element(int(m));
                for (int p = 0; p < e->paramCount(); p++)
                    fn(e, p);
            }
        };
        everyParam([&](CElement* e, int p) {
            if (e->pairActionOf(p) == top) {
                e->setValue(a, p, 0, 0, 2);
                e->setValue(b, p, 0, 0, 2);
            }
        });
        everyParam([&](CElement* e, int p) {
            const int action = e->pairActionOf(p);
            const int m = int(e->moduleNumber());
            if (action == top - 3) {
                for (int c : {a, b}) {
                    if (isTrackingRecall(m))
                        setModuleValueAndDirty(m, c, p, e->staticDefault(p), clientMask);
                    else
                        e->setValue(c, p, e->staticDefault(p), clientMask, 2);
                }
            } else if (action == top - 5 || action == top - 4) {
                // The limits of channel 0 serve for both channels.
                const int v = action == top - 5 ? e->minValue(p, 0) : e->maxValue(p, 0);
                e->setValue(a, p, v, clientMask, 2);
                e->setValue(b, p, v, clientMask, 2);
            } else if (action == top - 2) {
                // The channel number decides the end, not the argument order: the even channel
                // gets the minimum and the odd one the maximum.
                for (int c : {a, b})
                    e->setValue(c, p, (c & 1) ? e->maxValue(p, 0) : e->minValue(p, 0), clientMask, 2);
            } else if (action == top - 1) {
                e->setValue(a, p, 1, clientMask, 2);
                e->setValue(b, p, 1, clientMask, 2);
            }
        });
        everyParam([&](CElement* e, int p) {
            if (e->pairActionOf(p) == top) {
                e->setValue(a, p, 1, clientMask, 2);
                e->setValue(b, p, 1, clientMask, 2);
            }
        });
        CElement* sends = m_memory->element(kInputToMix);
        CElement* mixType = m_memory->element(kMixType);
        // This has to come after the passes above, which may have put the same send elements back
        // to their defaults. For fixed mixes the first of the three elements must end at 0.
        if (sends != nullptr && mixType != nullptr) {
            if (pairModule == kInputPair) {
                for (int i = 0; i < mixType->channelCount(); i++)
                    if (mixType->readRaw(i, kMixTypeFix, 2) != 0) {
                        sends->setValue(a, 3 * i + 3, 0, clientMask, 2);
                        sends->setValue(b, 3 * i + 3, 0, clientMask, 2);
                    }
            } else if (pairModule == kMixPair && mixType->readRaw(a, kMixTypeFix, 2) != 0) {
                for (int i = 0; i < sends->channelCount(); i++) {
                    sends->setValue(i, 3 * a + 3, 0, clientMask, 2);
                    sends->setValue(i, 3 * b + 3, 0, clientMask, 2);
                }
            }
        }
    }

    pair->setValue(a, kPair, 1, clientMask, 2);

    int filter = -1, globalFilter = -1;
    if (pairModule == kMixPair) {
        filter = kSetupPasteFilterIn;
        globalFilter = kSetupGlobalPasteFilterIn;
    } else if (pairModule == kMatrixPair) {
        filter = kSetupPasteFilterOut;
        globalFilter = kSetupGlobalPasteFilterOut;
    }
    // Input and stereo pairs leave filter at -1 and skip this step. For mix and matrix pairs the
    // rows at channel + 24 follow the same rule as the settings: copy a to b, or clear both.
    if (filter >= 0)
        for (int module : {filter, globalFilter})
            if (CElement* e = m_memory->element(module)) {
                if (!resetBoth) {
                    e->setValue(b + 24, 0, e->readRaw(a + 24, 0, 2), clientMask, 2);
                } else {
                    e->setValue(a + 24, 0, 0, clientMask, 2);
                    e->setValue(b + 24, 0, 0, clientMask, 2);
                }
            }

    // The sync hook is optional. It runs before the notification, so listeners hear of the pair
    // only after the sync call has returned.
    if (m_memory->tables().syncActiveOnBackup != nullptr)
        m_memory->tables().syncActiveOnBackup(elements(), int(clientMask));
    if (m_memory->notificationsOn() && !internalAccess())
        m_memory->notifier()->notify(clientMask, kEventChannelsPaired, m_memory, pairModule, a, b, resetBoth);
    return kErrNone;
}

// Removes the links but not the values: apart from the switches and the key cue below, both
// channels keep the settings they had as a pair.
TMemResult CElement::unpairChannels(int pairModule, int a, int b, std::uint32_t clientMask) {
    using namespace NSModule;
    TMemResult code;
    const PairModule* pm = checkPair(m_memory, pairModule, a, b, &code);
    if (pm == nullptr)
        return code;

    setModuleValueAndDirty(pairModule, a, kPair, 0, clientMask);
    setModuleValueAndDirty(pairModule, b, kPair, 0, clientMask);
    forPairKind(pm->kind, [&](CElement* e, int p) {
        const int kind = e->pairKindOf(p);
        // For an input pair this matches kinds 5 and 6; kind 1, the copied values, is left alone.
        if (kind == pm->firstLink || kind == pm->firstLink + 1) {
            e->setValue(a, p, 0, clientMask, 2);
            e->setValue(b, p, 0, clientMask, 2);
        }
    });
    if (pairModule == kInputPair) {
        const CElement* keySelect = m_memory->element(kBackupKeySelect);
        const CElement* keyCue = m_memory->element(kSetupCueKeyIn);
        if (keySelect != nullptr && keyCue != nullptr) {
            const int s = keySelect->readRaw(0, kKeySelectIn, 2);
            // The selected key input and its partner may both be cued at this point. Only the
            // selected one stays on: with s = 5, the cue of channel 4 is switched off.
            if (keyCue->readRaw(s, kCueOn, 2) == 1 && keyCue->readRaw(s ^ 1, kCueOn, 2) == 1)
                setModuleValueAndDirty(kSetupCueKeyIn, s ^ 1, kCueOn, 0, clientMask);
        }
    }
    if (m_memory->notificationsOn() && !internalAccess())
        m_memory->notifier()->notify(clientMask, kEventChannelsUnpaired, m_memory, pairModule, a, b);
    return kErrNone;
}
