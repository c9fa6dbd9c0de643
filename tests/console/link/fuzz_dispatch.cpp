// The memory API's whole incoming path on arbitrary bytes: the frame, every
// kind's handler, the model writes, the meter distributor, the time-code
// observer and each kind of reply waiter.

#include "MessageTestSupport.h"

#include "console/link/ReplyHandlers.h"

#include <QApplication>
#include <cstdint>
#include <cstdlib>

namespace {

// Each input arrives as the answer to a waiter's request; none waits for the pacing.
TimingPolicy unpaced() {
    TimingPolicy t = link_test::shortTiming();
    t.pacingPauseMs = 0;
    return t;
}

// A status request.
const SysexBytes kRequest{0xF0, 0x7D, 0x30, 0x3E, 0x0F, 0x30, 0xF7};

struct World {
    link_test::RecordingProxy recorder;
    link_test::MemAPIPtr api;
    link_test::Receiver meters;
    link_test::Receiver timeCode;
    quint8 used = 0;
    qint16 first = 0;
    qint16 last = 0;

    World() : api(link_test::makeMemAPI(unpaced())) {
        recorder.attachTo(*api);
        api->consoleAlive();
        // Every meter kind has a watcher, so meter data reaches elements.
        for (short module = 378; module <= 392; ++module)
            api->MAPI_reqMeterData(true, &meters, module, 0, 0);
        api->MAPI_reqTimeCodeCounter(true, &timeCode);
        meters.keep = 0;
        timeCode.keep = 0;
    }

    // One waiter of each kind in turn, so that every match is exercised.
    TResponseHandler_zel7a* waiter(std::size_t n) {
        IMemAPI& a = *api;
        switch (n % 7) {
        case 0:
            return new TParmResponseHandler(a, 62, 0, 2);
        case 1:
            return new TBulkResponseHandler(a, "SCENE___", 1, 0, 2);
        case 2:
            return new TBulkResponseHandler(a, "SCENE___", 1, 2, 2);
        case 3:
            return new TLibEditResponseHandler(a, "GATE____", 3, "RLibClr_");
        case 4:
            return new TLibStoreRecallResponseHandler(a, "SCENE___", 3, "RLibStr_");
        case 5:
            return new TLibExistsResponseHandler(a, &used, "GATE____", &first, &last);
        default:
            return new TLibReadOnlyMaxResponseHandler(a, "SCENE___");
        }
    }
};

World* world = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    world = new World;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A message without its F0 goes in as the transport may hand it.
    const bool afterF0 = size > 0 && data[0] != 0xF0;
    // It arrives while a waiter of one kind or another waits for its reply.
    world->recorder.answerWith(link_test::bytesOf(kRequest),
                               [&] { world->api->MAPI_processMIDI(data, int(size), afterF0, false); });
    world->waiter(size)->wait(kRequest.data(), int(kRequest.size()), 0);
    world->recorder.answerWith(QByteArray(), nullptr);
    world->recorder.clear();
    // Whatever a message left for the GUI thread runs now, so it neither
    // piles up nor hides a fault until later.
    QCoreApplication::processEvents();
    // The link may have been dropped by a message; it is wanted again for
    // the next input.
    if (world->api->MAPI_online() != 3u)
        world->api->consoleAlive();
    return 0;
}
