// What the synchronisation's files share: the console's compression switch, the values the task
// sets in the memory and on the console, and the texts of its progress.
#pragma once

#include "console/link/OrlanIMemAPI.h"
#include "console/model/map/MapNumbers.h"

#include <QString>

namespace NSSync {

constexpr short kCodecModule = NSMapModule::kCodec;
constexpr short kCodecActive = NSMapParam::kCodec::kCodecActive;

inline bool codecActive(OrlanIMemAPI& api) {
    return api.MAPI_getValue(kCodecModule, kCodecActive, 0, false, nullptr) != 0;
}

// Into the memory for every set, and to the console.
inline void setAndSend(OrlanIMemAPI& api, short element, short parameter, short channel, int value) {
    api.MAPI_setValue(element, parameter, channel, value, api.MAPI_dirtyMaskAll(nullptr), 2);
    api.MAPI_sendParamValue(element, parameter, channel, unsigned(value));
}

inline QString entryText(const QString& verb, const char* name, int entry, int block, int blocks) {
    return QStringLiteral("%1 %2... [%3:%4:%5]")
        .arg(verb, QString::fromLatin1(name))
        .arg(entry)
        .arg(block)
        .arg(blocks);
}

inline QString skipText(const QString& verb, const char* name, int entry) {
    return QStringLiteral("%1 %2... [%3]").arg(verb, QString::fromLatin1(name)).arg(entry);
}

// The text template of a receive: the waiter fills in entry and blocks.
inline QString receiveTemplate(const QString& verb, const char* name) {
    return QStringLiteral("%1 %2... [%3:%4:%5]").arg(verb, QString::fromLatin1(name));
}

} // namespace NSSync
