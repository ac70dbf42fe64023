// SPDX-License-Identifier: MIT
// -z: the members of an archive or of compressed data, as liborvtype-archive
// walks them (one walk for the tool and the bindings), each row handed on
// as it is read.
#include <string>

#include "identify.h"

#ifdef ORV_HAVE_LIBARCHIVE
#  include "orvtype/orvtype_archive.h"
#endif

namespace cli {

#ifndef ORV_HAVE_LIBARCHIVE

// In a build without ORV_HAVE_LIBARCHIVE the sink gets no row at all, not even one with an error.
void LookInsideBytes(const ByteSource &, const std::string &, const TypeList &, const Options &, MemberSink &) {}

#else

// Copies each row of the walk into a Member for the sink; a failure to open or to go on becomes a
// row of its own, with `error` set and `display` as its only container.
void LookInsideBytes(const ByteSource &source, const std::string &display, const TypeList &list,
                     const Options &options, MemberSink &sink) {
    ORVMembersOptions o{};
    o.size = sizeof o;
    o.depth = options.depth;
    o.sourceName = display.c_str();
    if (!list.builtIn) {
        o.list = list.bytes.data();
        o.listLength = static_cast<int32_t>(list.bytes.size());
    }
    ORVMemberWalk *walk = source.file == kNoFile
                              ? ORVMembersOpenMemory(source.data, static_cast<size_t>(source.size), &o)
                              : ORVMembersOpenDescriptor(static_cast<int>(source.file), source.base, source.size,
                                                         &o);
    Member m;
    if (walk == nullptr) {
        m.container = {display};
        m.error = "cannot look inside (out of memory)";
        sink.Put(m);
        return;
    }
    ORVMember row{};
    row.size = sizeof row;
    int status;
    while ((status = ORVMembersNext(walk, &row)) == 1) {
        // Started afresh for each row, since null fields are skipped below and would otherwise
        // keep the last row's text.
        m = Member{};
        m.container.reserve(row.chainLength + 1);
        // The outermost name comes first: display "a.zip" with the chain "b.tar" gives {"a.zip",
        // "b.tar"}.
        m.container.emplace_back(display);
        for (uint32_t i = 0; i < row.chainLength; ++i) m.container.emplace_back(row.chain[i]);
        if (row.name != nullptr) m.name = row.name;
        if (row.error != nullptr) m.error = row.error;
        if (row.limit != nullptr) m.limit = row.limit;
        m.spooled = row.spooled != 0;
        if (row.description != nullptr) {
            m.description = *row.description;
            if (list.builtIn) {
                m.code = row.answer;
            } else {
                // With a list of the caller's own the answer is a position in it: with three
                // codes, 2 takes the last and 3 gives 0xFFFF.
                m.index = row.answer;
                m.code = row.answer < list.codes.size() ? list.codes[row.answer] : 0xFFFF;
            }
        }
        // A sink that refuses a row ends the walk with `status` still 1, so no error row follows
        // and the walk is still closed.
        if (!sink.Put(m)) break;
    }
    if (status < 0) {
        m = Member{};
        m.container = {display};
        m.error = "cannot look further inside (out of memory)";
        sink.Put(m);
    }
    ORVMembersClose(walk);
}

#endif

}  // namespace cli
