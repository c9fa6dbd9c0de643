// Editor-file (.QNE) and console-file (.ORV) readers on arbitrary bytes: the load test and the
// read of both kinds into one memory API, as the document base calls them on a file. The input
// goes through a buffer of exactly its size.
#include "console/link/OrlanIMemAPIQObject.h"
#include "tests/console/link/LinkTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <cstdint>

namespace {

link_test::MemAPIPtr* api = nullptr;

void readAs(const QByteArray& bytes, int kind) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QDataStream test(&buffer);
    OrlanIMemAPIQObject* document = (*api)->companion();
    if (document->DSL_loadTest(test, kind) < 0)
        return;
    buffer.seek(0);
    QDataStream stream(&buffer);
    document->DSL_readDocument(stream, kind);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    api = new link_test::MemAPIPtr(link_test::makeMemAPI(link_test::idleWorkerTiming()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte of an editor file is 0 (the format variant's type); anything else is tried as
    // a console file first, and every input as both.
    readAs(bytes, size > 0 && data[0] == 0 ? 0 : 1);
    readAs(bytes, size > 0 && data[0] == 0 ? 1 : 0);
    QCoreApplication::processEvents();
    return 0;
}
