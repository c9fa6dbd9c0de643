/*
 * Ties a button's click to a host request that opens the library manager. create fills in the
 * button, page and host and makes the connection; a click then runs doLibrary, which announces
 * itself first and asks the host second.
 */
#include "addons/common/LibHelper.h"

#include "addons/common/CAddOnFrame.h"
#include "memapi/host/IClientServices.h"

#include <QAbstractButton>
#include <QWidget>

namespace NSLibraryCommon {

const X_GUID_zel7a& libraryManagerGuid() {
    static const X_GUID_zel7a guid(0x2180E9EA, 0x0D61, 0x4604, 0xBE, 0x33, 0x6F, 0xCC, 0x71, 0xE6, 0xF5,
                                   0x21);
    return guid;
}

libHelper::libHelper(QObject* parent) : QObject(parent) {}

libHelper* libHelper::create(QObject* parent, IClientServices* host, QObject* button, int page) {
    auto* helper = new libHelper(parent);
    helper->m_button = button;
    helper->m_page = page;
    helper->m_host = host;
    if (auto* pushButton = qobject_cast<QAbstractButton*>(button))
        connect(pushButton, &QAbstractButton::clicked, helper, &libHelper::doLibrary);
    else if (button)
        connect(button, SIGNAL(clicked()), helper, SLOT(doLibrary()));
    return helper;
}

void libHelper::doLibrary() {
    if (m_host) {
        const CFUUIDBytes guid = guidToCFUUIDBytes(libraryManagerGuid());
        // This must come before page() is read: a directly connected receiver may call setPage
        // here, and the OpenEditor call below then uses the new page.
        emit aboutToShowPage(this);
        QWidget* window = nullptr;
        m_host->OpenEditor(&guid, page(), &window, 0, 1);
    }
    if (auto* pushButton = qobject_cast<QAbstractButton*>(m_button.data()))
        pushButton->setDown(false);
}

} // namespace NSLibraryCommon
