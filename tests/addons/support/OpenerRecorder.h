// The recorder add-ons (RecorderAddOn.cpp). The opener recorder is the stand-in of the
// selected-channel add-on that logs how a strip opened it. The host's tests
// of channel strips copy it into their add-on folder beside the add-on under
// test:
//
//     const QString recorder = folder.add(ZEL7A_OPENER_RECORDER_ADDON);
//     ... host with folder.path() as add-on folder, double-click a label ...
//     EXPECT_EQ(openerRecords(recorder), "window 1 channel 66");
//
// The library recorder (ZEL7A_LIBRARY_RECORDER_ADDON) stands in for the
// library manager and logs "window <page>" for every page a library button
// opened. Link the test with zel7a_test_addon_support, which defines the
// library paths.
#pragma once

#include <QLibrary>
#include <QString>

// What the recorder loaded from that path logged, joined with ';'.
inline QString openerRecords(const QString& recorderPath) {
    QLibrary library(recorderPath);
    auto records = reinterpret_cast<const char* (*)()>(library.resolve("zel7a_opener_records"));
    return records ? QString::fromUtf8(records()) : QStringLiteral("<no recorder>");
}

inline void clearOpenerRecords(const QString& recorderPath) {
    QLibrary library(recorderPath);
    if (auto clear = reinterpret_cast<void (*)()>(library.resolve("zel7a_opener_clear")))
        clear();
}
