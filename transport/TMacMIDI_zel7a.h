// The transport and the port store on this machine's MIDI service: one
// client, at most one input port connected to one source and at most one
// output port sending to one destination.
#pragma once

#include "platform/midiservice/MidiService.h"
#include "transport/TMIDITransport_zel7a.h"
#include "transport/UniIMIDIPortAccessor_zel7a.h"

#include <QMutex>
#include <QReadWriteLock>
#include <memory>

class TMacMIDI_zel7a : public TMIDITransport_zel7a {
public:
    // One packet list of this size per send: 4,082 bytes of message at most.
    static constexpr int kPacketListBytes = 4096;
    static constexpr int kMaxOutputMessage = kPacketListBytes - NSMidiService::PacketList::kListHeaderBytes -
                                             NSMidiService::PacketList::kPacketHeaderBytes;

    explicit TMacMIDI_zel7a(IMIDIPortAccessor_zel7a* accessor);

    int numberOfInputs() const override;
    int numberOfOutputs() const override;
    QUuid getInpPortDescriptor(int port) const override;
    QUuid getOutPortDescriptor(int port) const override;
    // The source connected (as a number), 0 when none could be.
    int openInput(int port) override;
    // Ends the connection and the input port; the source stays the system's.
    int closeInput() override;
    // The output port (as a number), 0 when it could not be made.
    int openOutput(int port) override;
    // Forgets the destination and ends the output port.
    int closeOutput() override;
    int outputData(int length, const void* data) override;

    // The input port's read handler: each non-empty packet to the receiver.
    static void inputCallback(const NSMidiService::PacketList& list, void* receiver);

protected:
    ~TMacMIDI_zel7a() override;

private:
    QUuid descriptorOf(int port, bool output) const;

    struct PlatformRecord {
        NSMidiService::ClientRef client = 0;
        NSMidiService::PortRef outputPort = 0;
        NSMidiService::EndpointRef destination = 0;
        NSMidiService::PortRef inputPort = 0;
        NSMidiService::EndpointRef source = 0;
    };
    std::unique_ptr<PlatformRecord> m_platform;
    // Sends share it; opening and closing the output take it alone. A send
    // may come back into outputData (a peer answering at once), so reads nest.
    mutable QReadWriteLock m_outputLock{QReadWriteLock::Recursive};
    QMutex m_inputLock;
};

class MacIMIDIPortAccessor : public UniIMIDIPortAccessor_zel7a {
public:
    using UniIMIDIPortAccessor_zel7a::UniIMIDIPortAccessor_zel7a;

protected:
    // Inputs are the service's sources, outputs its destinations, so that the
    // number in an output's port text is the destination openOutput opens.
    QString systemPortName(int index, bool output) const override;
    int numberOfSystemPorts(bool output) const override;
};
