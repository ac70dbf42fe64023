// SPDX-License-Identifier: MIT
#include "detect/probe.h"

#include <iterator>

namespace orv {

namespace {

// Finds named streams in the source's compound document, which the first request opens and later
// ones reuse. The names are looked up by position, so their order must follow the DocStream
// values.
constexpr const char *kDocStreamNames[] = {
    "PerfectOffice_MAIN", "DesignerDoc",      "\x05SummaryInformation", "\x05Global Info",
    "VisioDocument",      "PP97_DUALSTORAGE", "PowerPoint Document",    "PP40",
};
static_assert(std::size(kDocStreamNames) == static_cast<size_t>(DocStream::kCount));

}  // namespace

CompoundFile *Probe::Compound() {
    if (!tried_) {
        // Set before the open, so a failure leaves doc_ null and is not tried again.
        tried_ = true;
        const CompoundIndex index{kDocStreamNames, kDocStreamCount, present_, found_};
        doc_ = CompoundOpen(stream_, &index);
    }
    return doc_;
}

bool Probe::Open(DocStream name, CompoundStream *stream) {
    return CompoundOpenStream(Compound(), kDocStreamNames[static_cast<int>(name)], stream);
}

}  // namespace orv
