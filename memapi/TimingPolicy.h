// Every timer and time-out of the memory API in one place, so that tests can
// shorten them. A memory API holds one (StdIMemAPI_zel7a::timing) and hands
// it to its worker when it creates it; code built on the memory API reads its
// own times from the same object, and a further time belongs here too.
#pragma once

struct TimingPolicy {
    // The worker sleeps in slices of this length until asked to scan.
    int workerSliceMs = 80;
    // Pause between two attempts of the worker to take the memory mutex.
    int tryLockStepMs = 1;
    // Period of the shared blink timer.
    int blinkIntervalMs = 512;
    // How long a request waits for the console's reply.
    int replyTimeoutMs = 5000;
    // How long a thread is given to end after it was asked to.
    int threadStopMs = 10000;
    // The console counts as gone after this long without a message from it.
    int consoleAliveMs = 5000;
    // Selective reception waits this long after the last entry was marked,
    // and retries after it while it cannot run.
    int selectiveReceptionMs = 1500;

    // Pacing of messages to the console: of the messages that each follow
    // the previous one within pacingWindowMs, pacingBurst go out at once and
    // the next one waits pacingPauseMs.
    int pacingWindowMs = 30;
    int pacingBurst = 48;
    int pacingPauseMs = 30;
    // Replies of the console: reads of its information (the synchronisation's
    // first questions), and the acknowledgement of one bulk block. Parameter
    // and library replies wait replyTimeoutMs.
    int consoleInfoReplyMs = 300;
    int bulkBlockReplyMs = 30000;
    // Bulk transfers: all blocks of an entry asked for must come within
    // bulkReceiveMs; after a failed receive the rest of it is let go by
    // until bulkDrainMs pass in silence; a failed send is tried again after
    // bulkRetryPauseMs.
    int bulkReceiveMs = 15000;
    int bulkDrainMs = 1500;
    int bulkRetryPauseMs = 10;
    // Synchronisation: the pause after switching the console's codec before
    // reading its information again; the GUI pump's interval while a run
    // goes on; how often and how long the run waits for the GUI thread to
    // take its last progress.
    int syncSettleMs = 50;
    int syncPumpMs = 5;
    int syncFinalPostStepMs = 10;
    int syncFinalPostTries = 1000;
    // Meters: the request to the console is renewed this often while any
    // meter is watched; the widgets are fed this often; a change of the
    // console's meter point takes effect this long after it came.
    int meterRequestMs = 8000;
    int meterUpdateMs = 100;
    int meterPointDelayMs = 200;
    // The time-code display renews its request for the console's time code
    // this often.
    int timeCodeRequestMs = 8000;
    // chosen: the host looks this often whether the document's name or
    // modified state changed, for the main window's title.
    int documentTitlePollMs = 250;

    // Controls: how long a button shows its pressed image after a click;
    // how long a fader defers its value text while its signals are blocked;
    // the first and the following steps of a slider paging while pressed;
    // how long a label keeps showing a dragged control's value.
    int controlClickDelayMs = 100;
    int controlTextDeferMs = 50;
    int sliderRepeatFirstMs = 300;
    int sliderRepeatMs = 100;
    int labelAltDisplayMs = 700;
    // The sliding menu reveals its picture by one step this often; a grid
    // coalesces the repaints its observers ask for over this long; a column of
    // aux sends lays itself out once this long after the first request and
    // rebuilds its background once this long after the first change.
    int animMenuStepMs = 20;
    int gridRepaintMs = 10;
    int auxLayoutMs = 250;
    int auxRepaintMs = 10;
    // Library lists: while a drag hovers at the view's edge the list scrolls this often.
    int listAutoScrollMs = 100;
    // The mix bus window relabels its strips once this long after the first
    // of a burst of surround and mix-type changes.
    int mixRelabelMs = 50;
    // A library list window repaints its console pane once this long after the first of a
    // burst of library changes.
    int libraryRepaintMs = 750;
    // The mixer setup dialog reads its fields again once this long after the
    // first of a burst of change reports.
    int mixerSetupRefreshMs = 100;
    // The effect rack window rebuilds once this long after the first of a
    // burst of rack and type changes.
    int effectRebuildMs = 100;
    // A dedicated effect editor looks whether its rack still holds its
    // effect this long after it was bound.
    int effectEditorCheckMs = 5;
    // The time-code event list takes the focus this long after it first showed, once its window
    // is the active one.
    int eventListTopRowsMs = 5;
};
