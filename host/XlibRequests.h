// What Xlib keeps of the requests it sent for the editor, under the X platform.
#pragma once

namespace NSXlibRequests {

// Under X, Qt sends its requests through xcb and a few through Xlib (the windows' titles, each
// time one changes: every window that closes sets the main window's). Xlib keeps a record of each
// of its own until it has read what the server answered to it; Qt reads the connection through
// xcb, so Xlib never does, and the records pile up, one small block each, among the pages that
// closing windows free, where no trim can hand those pages back. A round trip through Xlib has
// it read up to the server's answer and let every record go. Answers false, doing nothing, on a
// platform other than X (the offscreen one the tests use).
bool readWhatXlibAwaits();

} // namespace NSXlibRequests
