// Pages of a tab window filled with editor windows the host opens: the window
// is asked for by class GUID and window number without being shown in the
// workspace (IClientServices::OpenEditor, activate 0), becomes a child of the
// page and fills it. Used by every window that gathers other add-ons' windows
// under its tabs.
#pragma once

#include "memapi/host/IUnknown.h"
#include "platform/utilities/X_GUID_zel7a.h"

#include <functional>

class IClientServices;
class QWidget;

namespace NSTabCommon {

// Asks for window windowIndex of the add-on class classGuid and answers as
// IClientServices::OpenEditor: 0 and the window in *out, else no window.
using EditorOpener = std::function<long(const CFUUIDBytes* classGuid, int windowIndex, QWidget** out)>;

// The host's OpenEditor with activate 0; without a host every call fails with
// 0x80000008.
EditorOpener hostOpener(IClientServices* host);

// Fills page with window windowIndex of editorClass, asked for through open:
// only a result of 0 with a window counts, and the window is moved into the
// page at (0, 0) and shown. The window is laid out to fill the page; the
// page's grid layout (no margins) is made when the first window comes and
// serves every later one, so a page whose window was closed can be filled
// again. Answers the window; null (the page as it was, the opener's code in
// *result) when the opener gave none.
QWidget* fillPage(QWidget* page, const X_GUID_zel7a& editorClass, int windowIndex, const EditorOpener& open,
                  long* result = nullptr);

// Fills page as the host's services say: any result of OpenEditor that is not
// negative (as a 32-bit code) counts when a window came with it, and the host
// embeds the window (IClientServices::EmbedEditor at (0, 0), shown); the
// layout is as with fillPage. A window the host would not embed leaves the
// page as it was (null, EmbedEditor's code in *result).
QWidget* fillPageThroughHost(QWidget* page, const X_GUID_zel7a& editorClass, int windowIndex,
                             IClientServices* host, long* result = nullptr);

} // namespace NSTabCommon
