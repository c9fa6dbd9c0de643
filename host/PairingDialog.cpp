/*
 * Lets the user pair or unpair two neighbouring channels through the memory API. The properties
 * and the API pointer may arrive in any order, since each setter calls refresh(), which resolves
 * the pair afresh and adapts texts and buttons; until address, channel and API fit together the
 * target is invalid. pair() and unpair() check the state, call the API and hand its code to
 * finish(), which closes the dialog on success, or shows the reason and leaves it open.
 */
#include "host/PairingDialog.h"

#include "memapi/IMemAPI.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Channel code of a range that follows the bound channel ("FE").
constexpr short kFollowsChannel = -2;

} // namespace

CPairingDialog::CPairingDialog(CHostEditorAddOn* owner, QWidget* parent)
    : NS_Utilities::OnEditorScreen<QDialog>(parent), CHostEditorExtensions(owner), m_pairText(new QLabel),
      m_status(new QLabel), m_pair(new QPushButton(tr("Pair"))), m_unpair(new QPushButton(tr("Unpair"))) {
    setObjectName(QStringLiteral("PairingDialog"));
    setWindowTitle(tr("Channel Pairing"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_pairText->setObjectName(QStringLiteral("pair"));
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_pair->setObjectName(QStringLiteral("pairButton"));
    m_unpair->setObjectName(QStringLiteral("unpairButton"));
    m_actions[CopyFirstToSecond] = new QRadioButton;
    m_actions[CopySecondToFirst] = new QRadioButton;
    m_actions[ResetBoth] = new QRadioButton(tr("Reset both channels"));
    m_actions[CopyFirstToSecond]->setChecked(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->addButton(m_pair, QDialogButtonBox::ActionRole);
    buttons->addButton(m_unpair, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pair, &QPushButton::clicked, this, [this] {
        // ResetBoth stands unless one of the two copy buttons is checked, so the third button need
        // not be asked.
        Action action = ResetBoth;
        for (const Action a : {CopyFirstToSecond, CopySecondToFirst})
            action = m_actions[a]->isChecked() ? a : action;
        pair(action);
    });
    connect(m_unpair, &QPushButton::clicked, this, [this] { unpair(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pairText);
    for (QRadioButton* action : m_actions)
        layout->addWidget(action);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    refresh();
}

CPairingDialog::~CPairingDialog() = default;

void CPairingDialog::setPairAddress(const QString& address) {
    m_pairAddress = address;
    refresh();
}

void CPairingDialog::setChannel(int channel) {
    m_channel = channel;
    refresh();
}

void CPairingDialog::setNameTableOffset(int offset) {
    m_nameTableOffset = offset;
    refresh();
}

long CPairingDialog::SetMemAPI(IMemAPI* memAPI) {
    m_api = memAPI;
    refresh();
    return kAddOnOK;
}

// Strips count from 0 while labels count from 1 within each kind: 63 is CH 64, 64 is MIX 1, 88 is
// MTX 1 and 96 is ST 1.
QString CPairingDialog::channelLabel(int strip) {
    // chosen: the strip numbering's short names.
    if (strip < 64)
        return QStringLiteral("CH %1").arg(strip + 1);
    if (strip < 88)
        return QStringLiteral("MIX %1").arg(strip - 63);
    if (strip < 96)
        return QStringLiteral("MTX %1").arg(strip - 87);
    return QStringLiteral("ST %1").arg(strip - 95);
}

PairTarget CPairingDialog::resolve(IMemAPI& api, const QString& pairAddress, int channel,
                                   int nameTableOffset) {
    PairTarget target;
    if (channel < 0 || pairAddress.isEmpty())
        return target;
    IMemAPI::TAddressList list;
    api.MAPI_resolveNamedAddress(&list, pairAddress);
    // Takes over the array behind list.addresses, so that every return below frees it.
    const std::unique_ptr<IMemAPI::TSingleAddress[]> ranges(list.addresses);
    for (quint32 i = 0; i < list.count; ++i) {
        const IMemAPI::TSingleAddress& r = ranges[i];
        // The first range that contains the channel decides; if it proves unsuitable, later ranges
        // are not tried.
        if (channel < r.firstChannel || channel >= r.firstChannel + r.channelCount)
            continue;
        // Only a plain parameter whose channel follows the one asked for
        // names a pair of channels.
        if (r.channel != kFollowsChannel || r.parameter < 0 || r.element <= 0)
            return target;
        const int inside = channel - r.firstChannel;
        // Clearing the lowest bit gives the even channel of the pair: in a range starting at 32,
        // channel 37 is 5 inside, so the pair is 4 and 5, and with label base 32 they are named CH
        // 37 and CH 38.
        const int first = inside & ~1;
        // The partner must exist too: in a module of 3 channels, channel 2 would need channel 3,
        // so there is no target.
        if (first + 1 >= api.MAPI_numChannels(r.element, nullptr))
            return target;
        target.element = r.element;
        target.parameter = r.parameter;
        target.first = short(first);
        target.second = short(first + 1);
        target.labelBase = nameTableOffset >= 0 ? nameTableOffset : r.firstChannel;
        return target;
    }
    return target;
}

// Asks the API each time, reading the pair parameter at the even channel alone; a failed read
// counts as not paired.
bool CPairingDialog::paired() const {
    if (!m_api || !m_target.valid())
        return false;
    long status = 0;
    const int value =
        m_api->MAPI_getValue(m_target.element, m_target.parameter, m_target.first, false, &status);
    return status == kMAPI_OK && value != 0;
}

void CPairingDialog::refresh() {
    // Must come before paired(), which reads m_target.
    m_target = m_api ? resolve(*m_api, m_pairAddress, m_channel, m_nameTableOffset) : PairTarget();
    const bool valid = m_target.valid();
    const bool isPaired = paired();
    if (valid) {
        const QString a = channelLabel(m_target.labelBase + m_target.first);
        const QString b = channelLabel(m_target.labelBase + m_target.second);
        m_pairText->setText(isPaired ? tr("%1 and %2 are paired.").arg(a, b)
                                     : tr("%1 and %2 are not paired.").arg(a, b));
        m_actions[CopyFirstToSecond]->setText(tr("Pair, copying %1 to %2").arg(a, b));
        m_actions[CopySecondToFirst]->setText(tr("Pair, copying %2 to %1").arg(a, b));
    } else {
        m_pairText->setText(m_api ? tr("This channel cannot be paired.")
                                  : tr("No console library is loaded."));
    }
    for (QRadioButton* action : m_actions)
        action->setVisible(valid && !isPaired);
    m_pair->setEnabled(valid && !isPaired);
    m_unpair->setEnabled(valid && isPaired);
}

// Callers must have checked m_api, since the error path uses it without a test.
long CPairingDialog::finish(long code) {
    if (code == kMAPI_OK) {
        m_status->clear();
        refresh();
        accept();
        return code;
    }
    QString text;
    if (code == kMAPI_NotImplemented)
        text = tr("Pairing is not available in this version of the console library.");
    else
        m_api->MAPI_translateErrorCode(code, &text);
    m_status->setText(text);
    refresh();
    return code;
}

long CPairingDialog::pair(Action action) {
    // Tests the state again rather than relying on the buttons, which are only as fresh as the
    // last refresh().
    if (!m_api || !m_target.valid() || paired())
        return kMAPI_Failed;
    const PairTarget& t = m_target;
    // The source channel is passed first, so copying the second to the first swaps the two
    // arguments; the last argument is true for ResetBoth alone.
    if (action == CopySecondToFirst)
        return finish(m_api->MAPI_pairChannels(t.element, t.second, t.first, false));
    return finish(m_api->MAPI_pairChannels(t.element, t.first, t.second, action == ResetBoth));
}

long CPairingDialog::unpair() {
    if (!m_api || !m_target.valid() || !paired())
        return kMAPI_Failed;
    return finish(m_api->MAPI_unpairChannels(m_target.element, m_target.first, m_target.second));
}

QString CPairingDialog::statusText() const {
    return m_status->text();
}

long CPairingDialog::RunModal() {
    refresh();
    // With WA_DeleteOnClose set, exec() deletes the dialog before it returns, so no member may be
    // touched after this line.
    exec();
    return kAddOnOK;
}
