// The one fixture of a GUI benchmark binary: made on first use and deleted
// with the application, before its widgets would be.
#pragma once

#include <QCoreApplication>

template <class Fixture> Fixture& guiBenchFixture() {
    static Fixture* fixture = nullptr;
    if (!fixture) {
        fixture = new Fixture;
        qAddPostRoutine([] {
            delete fixture;
            fixture = nullptr;
        });
    }
    return *fixture;
}
