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
};
