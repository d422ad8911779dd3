// The libFuzzer entry point of one target, chosen at build time by ORVELLA_FUZZ_TARGET.

#include <ostream>

#include "FuzzTargets.h"
#include "foundation/Logger.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Refusals are logged; millions of lines would only slow the run down.
    static std::ostream nowhere(nullptr);
    orvella::Logger::shared().setOutput(&nowhere);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return orvella::fuzz::ORVELLA_FUZZ_TARGET(data, size);
}
