// How parameter access reaches the effect display for the parameters of
// kEffect: the effect type of a rack decides which display parameter stands
// behind a parameter, and the display supplies its limits, default, value and
// text and carries its writes. The memory model holds one route; without one
// kEffect is read and written like any other module.
#pragma once

#include <QString>
#include <QtGlobal>

class IEffectRoute {
public:
    virtual ~IEffectRoute();

    // Display index 255: the parameter has no second display parameter.
    static constexpr int kNoSecondIndex = 255;
    struct TMapping {
        int mainIndex = 0;
        int secondIndex = kNoSecondIndex;
    };
    // Request bits of paramInfo.
    enum : int {
        kInfoValue = 1,
        kInfoMaximum = 2,
        kInfoMinimum = 4,
        kInfoText = 8,
        kInfoFlags = 256,
        kInfoDefault = 0x8000,
        kInfoAll = 0xFFFF
    };
    struct TInfo {
        int value = 0;
        int maximum = 0;
        int minimum = 0;
        int defaultValue = 0;
        quint8 flags = 0;
        QString text;
    };

    // The display parameters behind parameter `parameter` of kEffect for an
    // effect type; false when it maps to none.
    virtual bool paramFromAddress(int effectType, int parameter, TMapping* mapping) const = 0;
    // The kEffect parameter behind a display index of a type; false for none.
    virtual bool paramAddress(int effectType, int displayIndex, int* parameter) const = 0;
    // Fills the fields asked for of one display parameter of rack `unit`.
    virtual void paramInfo(int unit, int displayIndex, TInfo* info, int request) = 0;
    // Writes a display parameter; true when it was written.
    virtual bool setParam(int unit, int displayIndex, int value, unsigned clientMask) = 0;
    virtual void markParamDirty(int unit, int displayIndex, unsigned clientMask) = 0;
};
