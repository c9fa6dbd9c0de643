// The object behind a window's library button: a click asks the host to open
// the library manager at one of its pages (its windows 1 to 11, one per
// library tab). Just before asking, it emits aboutToShowPage so that its
// window can change the page to the library of what it shows now (the
// selected-channel window switches between input and output libraries).
// Used by the selected-channel, effect and insert-patch windows alike.
//
// Pages: 1 input channel, 2 output channel, 3 gate, 4 compressor, 5 input
// EQ, 6 output EQ, 7 input patch, 8 output patch, 9 effect.
#pragma once

#include "platform/utilities/X_GUID_zel7a.h"

#include <QObject>
#include <QPointer>

class IClientServices;

namespace NSLibraryCommon {

// The library manager add-on: 2180E9EA-0D61-4604-BE33-6FCC71E6F521.
const X_GUID_zel7a& libraryManagerGuid();

class libHelper : public QObject {
    Q_OBJECT
public:
    explicit libHelper(QObject* parent);

    // A helper under parent for button (not owned), opening page through
    // host (not owned, may be null); the button's clicked() runs doLibrary.
    static libHelper* create(QObject* parent, IClientServices* host, QObject* button, int page);

    // Only the low byte of the page counts.
    int page() const { return m_page & 0xFF; }
    void setPage(int page) { m_page = page; }
    QObject* button() const { return m_button; }

signals:
    // Emitted with the helper itself just before the host is asked; a
    // receiver may change the page.
    void aboutToShowPage(QObject* helper);

public slots:
    // With a host: announce, then open the page (the host's answer is not
    // used). Always: the button is let up again.
    void doLibrary();

private:
    QPointer<QObject> m_button;
    IClientServices* m_host = nullptr;
    int m_page = 0;
};

} // namespace NSLibraryCommon
