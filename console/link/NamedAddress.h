// Named addresses: the text by which windows, notifiers and files name a
// parameter for one or more ranges of strip channels, e.g.
//     "FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F"
// Ranges are separated by ';'. The first range is a two-digit hexadecimal
// channel code, a module name and optionally '/' and an element name; every
// further range starts with a two-digit hexadecimal channel count. An element
// name prefixed '@' or '#' follows the bound channel (first range only).
#pragma once

#include "memapi/IMemAPI.h"

#include <QStringView>
#include <vector>

// What resolving needs to know of the memory.
class INamedAddressLookup {
public:
    virtual ~INamedAddressLookup() = default;
    // The global module and element number behind the names; false when
    // either is unknown.
    virtual bool lookup(QStringView module, QStringView element, int* globalModule,
                        int* elementNumber) const = 0;
    virtual int numChannels(int globalModule) const = 0;
    virtual int maxValue(int globalModule, int parameter, int channel) const = 0;
};

enum class TNamedAddressError {
    None,
    BadDigits,     // a channel code or count that is not two hexadecimal digits
    TooManyRanges, // more than kMaxNamedAddressRanges
    NameTooLong,   // a module or element name over kMaxNamedAddressName characters
};

inline constexpr int kMaxNamedAddressRanges = 16;
inline constexpr int kMaxNamedAddressName = 127;

// Channel codes below 0: the channel is the bound strip channel counted
// from the range's first channel, plus an offset.
inline constexpr qint16 kChannelCodeUnbound = -1;
inline constexpr qint16 kChannelCodeBound = -2;
inline constexpr qint16 kChannelCodeKeySelect = -10;

// Element numbers prefixed '@' are stored as -n - 1, '#' as -n - 1001.
inline constexpr int kCodedParameterHash = 1001;

struct TNamedAddressParse {
    TNamedAddressError error = TNamedAddressError::None;
    std::vector<IMemAPI::TSingleAddress> ranges;
};

// The ranges of a named address, in text order. A text of 0 or 1 characters
// gives none. A name that is not found resolves to module 0 and element 0
// (and 48 channels in the first range), which every value operation refuses.
// A text that breaks the limits or the digit rules gives an error and no
// ranges at all, so nothing half-read is ever bound.
TNamedAddressParse parseNamedAddress(QStringView text, const INamedAddressLookup& lookup);
