/*
 * Runs a synchronisation through the memory API's extension and puts its outcome into words. Both
 * kinds of run go through start(): the Start button calls it for a full run, RunModal() directly
 * for a selective one. The progress view and handler live on the stack of start(), so they last
 * just as long as the call. The loaded API, the online state and the running mark together decide
 * whether Start is enabled, and the status label joins the last outcome with the present state.
 */
#include "host/SyncWindow.h"

#include "host/SyncProgress.h"
#include "memapi/IMemAPI.h"
#include "platform/utilities/NS_Utilities.h"

#include <QBitArray>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMap>
#include <QMdiArea>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// The memory API's selective list: library owner -> entries to transfer.
using SelectiveList = QMap<int, QBitArray>;

} // namespace

CSyncWindow::CSyncWindow(CHostEditorAddOn* owner, bool selective, Reporter report, QWidget* parent)
    : NS_Utilities::OnEditorScreen<QDialog>(parent), CHostEditorExtensions(owner),
      m_report(std::move(report)), m_selective(selective),
      m_receive(new QRadioButton(tr("Console to editor: receive every setting from the console"))),
      m_send(new QRadioButton(tr("Editor to console: send every setting to the console"))),
      m_status(new QLabel), m_start(nullptr) {
    setObjectName(QStringLiteral("SyncWindow"));
    setWindowTitle(tr("Synchronisation"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_receive->setObjectName(QStringLiteral("receive"));
    m_send->setObjectName(QStringLiteral("send"));
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_receive->setChecked(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The action role does not close the dialog by itself: the click handler accepts only when
    // start() answers kAddOnOK, so a failed run leaves its outcome on view.
    m_start = buttons->addButton(tr("Start"), QDialogButtonBox::ActionRole);
    m_start->setObjectName(QStringLiteral("start"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_start, &QPushButton::clicked, this, [this] {
        if (start() == kAddOnOK)
            accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Make the editor and the console equal:")));
    layout->addWidget(m_receive);
    layout->addWidget(m_send);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    // Comes last because it uses m_start and m_status, and m_start is null until the button is
    // made.
    onlineChanged(false);
}

CSyncWindow::~CSyncWindow() = default;

bool CSyncWindow::upload() const {
    return m_send->isChecked();
}

// Checks the wanted button instead of unchecking the other: the two exclude each other under one
// parent, and Qt refuses to uncheck the checked one of such a group.
void CSyncWindow::setUpload(bool upload) {
    (upload ? m_send : m_receive)->setChecked(true);
}

int CSyncWindow::selectedEntries() const {
    // The number is the address of a list this window does not own: it must still exist and be of
    // exactly this type. 0 means no list and counts as no entries. Owners with the bits 1011 and
    // 01 give 3 + 1 = 4.
    const auto* list = reinterpret_cast<const SelectiveList*>(quintptr(m_selection));
    int count = 0;
    if (list) {
        for (const QBitArray& entries : *list)
            count += int(entries.count(true));
    }
    return count;
}

long CSyncWindow::SetMemAPI(IMemAPI* memAPI) {
    // Setting the same API again must not connect the slot a second time.
    if (m_api == memAPI)
        return kAddOnOK;
    if (m_api)
        m_api->MAPI_signalSlot(SIGNAL(onlineChanged(bool)), this, SLOT(onlineChanged(bool)), false);
    m_api = memAPI;
    if (m_api)
        m_api->MAPI_signalSlot(SIGNAL(onlineChanged(bool)), this, SLOT(onlineChanged(bool)), true);
    // The signal only tells of later changes, so the present state is asked for once. Both low
    // bits must be set: 3 and 7 count as online, 1 and 2 do not.
    onlineChanged(m_api && (m_api->MAPI_online() & 3) == 3);
    return kAddOnOK;
}

void CSyncWindow::onlineChanged(bool online) {
    m_online = online;
    m_start->setEnabled(m_api && online && !m_running);
    showStatus();
}

void CSyncWindow::showStatus() {
    // The console announces its online state again during and after a run: the run's outcome
    // stays above the state until the next run starts.
    QStringList lines;
    if (!m_outcome.isEmpty())
        lines << m_outcome;
    const QString state = !m_api      ? tr("No console library is loaded.")
                          : !m_online ? tr("The console is offline.")
                                      : QString();
    // After a start without a library the outcome and the state are the same sentence, which is
    // then shown once.
    if (!state.isEmpty() && !lines.contains(state))
        lines << state;
    m_status->setText(lines.join(QLatin1Char('\n')));
}

QString CSyncWindow::statusText() const {
    return m_status->text();
}

void CSyncWindow::tell(const QString& text) {
    m_outcome = text;
    showStatus();
    if (m_report)
        m_report(text);
}

long CSyncWindow::start() {
    // The modal progress dialog handles events while it is updated, so a second call can arrive
    // during a run.
    if (m_running)
        return kAddOnFailed;
    long status = kAddOnOK;
    IMemAPIxtnd* api = m_api ? m_api->MAPI_extension(&status) : nullptr;
    if (!api) {
        tell(tr("No console library is loaded."));
        return kAddOnFailed;
    }
    m_running = true;
    m_start->setEnabled(false);
    m_outcome.clear();
    showStatus();
    // The progress dialog belongs to the host's main window when this
    // window is not shown (a selective run).
    QWidget* parent = this;
    if (QMdiArea* workspace = api->MAPI_workspace(nullptr); workspace && !isVisible())
        parent = workspace->window();
    // The order of these locals matters: the handler refers to the view and to outcome, and being
    // declared last it is destroyed first.
    CProgressDialogView view(parent);
    QString outcome;
    CSyncProgress progress(&view, [&outcome](const QString& text) { outcome = text; });
    // A full run passes no list. The direction is read here, once, from the radio buttons.
    const long code =
        api->MAPI_runSync(m_selective ? reinterpret_cast<void*>(quintptr(m_selection)) : nullptr, upload(), 0,
                          &progress, progress.cancelFlag(), view.dialog());
    // Also covers a run that returned without reporting its end to the handler.
    view.close();
    // Cleared before onlineChanged(), which would otherwise keep Start disabled. m_online holds
    // what was last announced, perhaps during the run.
    m_running = false;
    onlineChanged(m_online);

    // A failure the run told its handler of is named in the memory API's words: which wait
    // failed, or what the console was busy with.
    const long reported = progress.isFinished() ? progress.result() : 0;
    // Replaces the handler's line with the bare hex code. Codes that count as aborted keep the
    // handler's own line, and a handler not told of an end counts as 0.
    if (reported != 0 && !NS_Utilities::aborted(reported)) {
        QString text;
        api->MAPI_translateErrorCode(reported, &text);
        outcome = tr("Synchronisation failed: %1").arg(text);
    }
    // The handler had nothing to say, so the code the run returned decides the wording.
    if (outcome.isEmpty()) {
        if (NS_Utilities::aborted(code)) {
            // Cancelled from the progress dialog: the run stopped after its current transfer.
            outcome = tr("Synchronisation cancelled.");
        } else if (code != 0) {
            QString text;
            api->MAPI_translateErrorCode(code, &text);
            outcome = tr("Synchronisation failed: %1").arg(text);
        } else {
            outcome = tr("Synchronisation finished.");
        }
    }
    tell(outcome);
    // A run can return 0 although its handler was told of a failure: returned 0 with 5 reported
    // answers 5, so the window stays open and m_settled is not called. If the run returned 7 with
    // 5 reported, the text describes 5 and the answer is 7.
    if (code == 0 && reported != 0)
        return reported;
    // Every setting went the chosen way: the editor and the console hold the same.
    if (code == 0 && !m_selective && m_settled)
        m_settled();
    return code;
}

long CSyncWindow::RunModal() {
    if (m_selective)
        return start();
    // The window is set to delete itself on closing, so no member may be used after exec(). The
    // answer is kAddOnOK whatever the runs inside gave.
    exec();
    return kAddOnOK;
}
