// SPDX-License-Identifier: MIT
#include "detect/probe.h"

#include <iterator>

namespace orv {

namespace {

constexpr const char *kDocStreamNames[] = {
    "PerfectOffice_MAIN", "DesignerDoc",      "\x05SummaryInformation", "\x05Global Info",
    "VisioDocument",      "PP97_DUALSTORAGE", "PowerPoint Document",    "PP40",
};
static_assert(std::size(kDocStreamNames) == static_cast<size_t>(DocStream::kCount));
static_assert(std::size(kDocStreamNames) <= kMaxIndexedNames);
constexpr CompoundNames kNames{kDocStreamNames, static_cast<int>(std::size(kDocStreamNames))};

}  // namespace

CompoundFile *Probe::Compound() {
    if (!tried_) {
        tried_ = true;
        doc_ = CompoundOpen(stream_, &kNames);
    }
    return doc_;
}

bool Probe::Open(DocStream name, CompoundStream *stream) {
    return CompoundFindIndexed(Compound(), static_cast<int>(name), stream);
}

}  // namespace orv
