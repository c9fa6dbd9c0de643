// Counts the wake-ups the marshalling dispatcher receives: one each time
// work posted for the GUI thread is found waiting.
#pragma once

#include "platform/hostserver/CAppServer_zel7a.h"

#include <QEvent>
#include <QObject>

class MarshallWakeUps : public QObject {
public:
    MarshallWakeUps() { CAppServer_zel7a::s_marshallDispatcher->installEventFilter(this); }
    ~MarshallWakeUps() override {
        if (CAppServer_zel7a::s_marshallDispatcher)
            CAppServer_zel7a::s_marshallDispatcher->removeEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == TMarshallEvent_zel7a::eventType())
            ++count;
        return false;
    }
};
