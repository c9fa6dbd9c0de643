// The host's pairing dialog (window 2 of the synchronisation window's
// class): the selected-channel window hands it a named address of the pair
// parameter ("pairAddress"), the channel or send whose pairing is edited
// ("channel") and, for sends, where their names begin in the console's
// channel numbering ("chNameTableOffs"), and runs it modally. The dialog
// shows the pair (the channel and its odd/even neighbour) and whether it is
// paired, and pairs (copying one side to the other, or resetting both) or
// unpairs it through the memory API.
#pragma once

#include "host/HostEditors.h"
#include "platform/utilities/WindowScreen.h"

#include <QDialog>

class IMemAPI;
class QLabel;
class QPushButton;
class QRadioButton;

// Where a pair lives: the pair module, its pair parameter, and the two
// channels inside the module; label numbers count in the strip numbering.
struct PairTarget {
    short element = -1;
    short parameter = -1;
    short first = -1; // the even channel
    short second = -1;
    int labelBase = 0; // strip channel of channel 0 of the module
    bool valid() const { return element >= 0 && first >= 0; }
};

class CPairingDialog : public NS_Utilities::OnEditorScreen<QDialog>, public CHostEditorExtensions {
    Q_OBJECT
    Q_PROPERTY(QString pairAddress READ pairAddress WRITE setPairAddress)
    Q_PROPERTY(int channel READ channel WRITE setChannel)
    Q_PROPERTY(int chNameTableOffs READ nameTableOffset WRITE setNameTableOffset)

public:
    enum Action { CopyFirstToSecond, CopySecondToFirst, ResetBoth };

    explicit CPairingDialog(CHostEditorAddOn* owner, QWidget* parent = nullptr);
    ~CPairingDialog() override;

    QString pairAddress() const { return m_pairAddress; }
    void setPairAddress(const QString& address);
    int channel() const { return m_channel; }
    void setChannel(int channel);
    int nameTableOffset() const { return m_nameTableOffset; }
    void setNameTableOffset(int offset);

    long SetMemAPI(IMemAPI* memAPI) override;
    long RunModal() override;

    // The pair the properties name (invalid when they name none).
    static PairTarget resolve(IMemAPI& api, const QString& pairAddress, int channel, int nameTableOffset);
    // A channel's name in the strip numbering: "CH 1", "MIX 3", "MTX 8", "ST 2".
    static QString channelLabel(int stripChannel);

    PairTarget target() const { return m_target; }
    bool paired() const;
    // Pairs the two channels; 0, or the memory API's code (shown).
    long pair(Action action);
    long unpair();
    QString statusText() const;

private:
    void refresh();
    long finish(long code);

    IMemAPI* m_api = nullptr;
    QString m_pairAddress;
    int m_channel = -1;
    int m_nameTableOffset = -1;
    PairTarget m_target;
    QLabel* m_pairText;
    QLabel* m_status;
    QRadioButton* m_actions[3];
    QPushButton* m_pair;
    QPushButton* m_unpair;
};
