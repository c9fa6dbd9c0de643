/*
 * Offers the host one modal dialog for its Help menu and fills in the texts and pictures that the
 * About form leaves open. CreateWindow reads the modifier keys and hands them to createAboutBox,
 * which replaces the %1 and %2 markers set by languageChange(). The host pointer kept by
 * Initialize serves to find the dialog's parent; without it the box has no parent. The box is its
 * own IEditorExtensions_zel7a, so GetEditorExtensions finds the interface by a cast of the widget.
 */
#include "addons/about/AboutAddOn.h"

#include "addons/common/BackgroundPixmap.h"
#include "addons/common/WindowFlags.h"
#include "memapi/host/IClientServices.h"
#include "platform/utilities/NS_Utilities.h"

#include <QLabel>
#include <QLayout>

ZEL7A_ADDON_IMAGES(s_aboutImages, about_addon)

namespace {

X_GUID_zel7a initAboutAddOnGuid() {
    return X_GUID_zel7a(0x918AE6B7, 0x0813, 0x40F8, 0xA1, 0x82, 0x1B, 0x9D, 0xA8, 0xF1, 0x4B, 0xD8);
}

const char kProduct[] = "ZEL7A";
const char kVersion[] = "2.2.6";
// chosen: the years of the notice and the label Shift adds to it.
const char kNoticeYears[] = "2006-2026";
const char kBuildLabel[] = " (build 226)";

} // namespace

const X_GUID_zel7a aboutAddOnGuid = initAboutAddOnGuid();

AboutAddOn::AboutAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("AboutAddOn", &s_aboutImages, outer, factoryID, registerFactory) {}

long AboutAddOn::Initialize(IMemAPI* memAPI, IClientServices* host) {
    CAddOnFrame::Initialize(memAPI, host);
    m_host = host;
    return kAddOnOK;
}

int AboutAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 1;
}

// The index goes unused because GetWindowCount answers 1, so the frame asks for one record only.
void AboutAddOn::describeWindow(int, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(aboutAddOnGuid);
    NSAddOnFrame::setTitle(record, QStringLiteral("About"));
    NSAddOnFrame::setMenuPath(record, QStringLiteral("&Help[/]Info for ZEL7A Editor"));
    record.order = 2900;
    record.id = 2900;
    record.flags = 1 | 2 | kDescriptorModalDialog;
}

QWidget* AboutAddOn::CreateWindow(int index, int* status) {
    // The keys are read first, while the menu click that opens the box is fresh.
    return createAboutBox(index, NS_Utilities::modifierState(), status);
}

QWidget* AboutAddOn::createAboutBox(int index, int modifiers, int* status) {
    // Window indexes count from 1; 0 or 2 gives a null box and the failed status.
    if (index != 1) {
        if (status)
            *status = kAddOnStatusFailed;
        return nullptr;
    }
    auto* box = new AboutIEditorExtensions(NSAddOnFrame::dialogParent(m_host), nullptr,
                                           NSAddOnFrame::kDialogWindowFlags);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(box->windowTitle().arg(QLatin1String(kProduct)));
    // The two-argument arg() replaces %1 and %2 in one pass, giving "Tarsel ZEL7A Editor V2.2.6".
    // A later languageChange() brings the markers back, and they would have to be filled again.
    box->VersionTextLabel->setText(
        box->VersionTextLabel->text().arg(QLatin1String(kProduct), QLatin1String(kVersion)));
    QString notice = box->CopyrightTextLabel->text().arg(QLatin1String(kNoticeYears));
    // With Shift held the last line of the notice ends in "All rights reserved. (build 226)".
    if (modifiers & NS_Utilities::ShiftButton)
        notice += QLatin1String(kBuildLabel);
    box->CopyrightTextLabel->setText(notice);

    // Pictures are looked up by file name, so the collection of s_aboutImages must be registered
    // by now.
    NSAddOnFrame::setBackgroundPixmap(box, NS_Utilities::loadPixmap(QStringLiteral("About_ZEL7A.png")));
    NSAddOnFrame::setBackgroundPixmap(
        box->VersionTextLabel, NS_Utilities::loadPixmap(QStringLiteral("about_zel7a_editor_name.png")));
    NSAddOnFrame::setBackgroundPixmap(box->CopyrightTextLabel,
                                      NS_Utilities::loadPixmap(QStringLiteral("about_zel7a_build_num.png")));
    if (status)
        *status = kAddOnOK;
    return box;
}

// The cast goes across from QWidget to the interface, so a widget without it, or a null window,
// gives null and the failed status.
IEditorExtensions_zel7a* AboutAddOn::GetEditorExtensions(QWidget* window, int* status) {
    auto* extensions = dynamic_cast<IEditorExtensions_zel7a*>(window);
    if (status)
        *status = extensions ? kAddOnOK : kAddOnStatusFailed;
    return extensions;
}

AboutIEditorExtensions::AboutIEditorExtensions(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : About(parent, name, true, flags) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

long AboutIEditorExtensions::GetPrivateData(QVariant*) {
    return kAddOnOK;
}

long AboutIEditorExtensions::SetPrivateData(const QVariant*) {
    return kAddOnOK;
}

// Uses no memory API; the call only locks the window at its present size.
long AboutIEditorExtensions::SetMemAPI(IMemAPI*) {
    setFixedSize(size());
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    return kAddOnOK;
}

long AboutIEditorExtensions::RunModal() {
    // exec deletes the box as it closes (WA_DeleteOnClose): nothing of it may
    // be touched afterwards.
    exec();
    return kAddOnOK;
}

// The box knows no owner, so it clears out, which leaves the caller no stale pointer, and reports
// failure.
long AboutIEditorExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    if (out)
        *out = nullptr;
    return kAddOnFailed;
}

ZEL7A_ADDON_FACTORY(AboutAddOn)
