// The monitor and utility windows as the user meets them: the host with the
// console library, the built add-ons and the console peer on the MIDI
// service's loopback, each window opened from its menu entry.
#pragma once

#include "AddOnHostFixture.h"

#include "platform/utilities/UserPrompts.h"

#include <gtest/gtest.h>

#include <vector>

namespace monitor_test {

// Records every question and answers from a list (Cancel when it runs out).
class RecordingPrompts : public NS_Utilities::IUserPrompts {
public:
    struct Asked {
        QMessageBox::Icon icon;
        QWidget* parent;
        QString caption, text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };
    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override {
        asked.push_back({icon, parent, caption, text, buttons, defaultButton});
        return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }

    QList<QMessageBox::StandardButton> answers;
    std::vector<Asked> asked;
};

using console_host::windowsEntry;

class MonitorHost : public console_host::AddOnHostFixture {
protected:
    MonitorHost()
        : AddOnHostFixture({.builtAddOns = {QStringLiteral("zel7a_cuesolo_addon"),
                                            QStringLiteral("zel7a_outputGRMeter_addon"),
                                            QStringLiteral("zel7a_oscillator_addon"),
                                            QStringLiteral("zel7a_preference_addon")}}) {}

    void addOtherLibraries() override {
        // Stands in for the output patch editor the oscillator opens.
        outputPatchRecorder = m_folder.add(QStringLiteral(ZEL7A_OUTPATCH_RECORDER_ADDON));
        ASSERT_FALSE(outputPatchRecorder.isEmpty());
    }

    QString outputPatchRecorder;
};

} // namespace monitor_test
