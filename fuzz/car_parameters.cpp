// The car parameter reader on arbitrary description trees, built from the
// fuzzer's bytes without the XML parser (TreeInput.h): no crash, no hang;
// the wheel count stays within what a car can hold, and every value the
// car takes and every value it reports is a finite number.
// Each read, swept (RefusalSweep.h), leaves nothing alive behind it.
#include <cstdint>

#include <tinyxml.h>

#include "Check.h"
#include "DescriptionWalk.h"
#include "RefusalSweep.h"
#include "TreeInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TiXmlDocument document;
    treeinput::Build(data, size, document);
    fuzzrefusal::Sweep(data, size, [&document] {
        Check(descriptionwalk::Walked(document).Sound());
        return true;
    });
    return 0;
}
