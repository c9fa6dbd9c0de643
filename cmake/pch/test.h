// The tests' precompiled headers: the libraries' set, GoogleTest and QTest.
#include "qt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
