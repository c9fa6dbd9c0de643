// The host's receiver of synchronisation progress, handed to
// IMemAPI::MAPI_totalRecall and IMemAPI::MAPI_runSync.
#pragma once

class IUnknown;

class IMPClientProgressHandler {
public:
    // Slot 0, on the GUI thread: done of total steps, with a zero-ended text.
    virtual long progress(IUnknown* context, long done, long total, const char16_t* text) = 0;
    // Slot 1, once at the end: the final code, 1223 when the progress dialog
    // was closed early.
    virtual long finished(long reserved, long code) = 0;

protected:
    ~IMPClientProgressHandler() = default;
};
