// A patch module under virtual soundcheck: while kSetupVSCOn is on, its reads and writes go to a
// substitute table (one source byte per channel) and the stored patches stay as they are.
#pragma once

#include "console/model/CElement.h"

class CElementVSC : public CElement {
public:
    CElementVSC();
    ~CElementVSC() override;

    void init(TElementDesc descriptor, CMixerMemory* memory, std::uint32_t module) override;
    int readRaw(int channel, int element, int mode) const override;
    int readColumn(int element, int mode, int* out, int capacity) const override;
    TMemResult writeRaw(int channel, int element, int value, int mode) override;
    TMemResult writeRawIfChanged(int channel, int element, int value) override;
    TMemResult copyLiveToPreview() override;

    // Brings the substitute table in line with kVSCTable and the stored patches, marking every
    // channel whose visible value changes. Returns the parameter count.
    virtual int syncVSCTable(std::uint32_t clientMask);
    virtual void setSuspended(bool on);
    virtual void setBypass(bool on);

    bool suspended() const { return m_suspended; }
    bool bypass() const { return m_bypass; }
    bool substitutionOn() const;

private:
    std::uint8_t* substituteArray(int element, bool preview) const;

    std::uint8_t** m_substitute = nullptr;
    std::uint8_t** m_previewSubstitute = nullptr;
    bool m_suspended = false;
    bool m_bypass = false;
};
