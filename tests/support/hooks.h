// SPDX-License-Identifier: MIT
// For test sources whose checks read the library's testing hooks: the open
// compound files and streams, the file calls and the live allocations. In a
// build without the hooks those counters read zero, and every such check
// would pass without looking; so such a source does not build there, and
// tests/CMakeLists.txt leaves it out by name.
#pragma once

#if !defined(ORV_COUNT_FILE_CALLS) || !defined(ORV_FAULT_INJECTION)
#  error "this test needs a build with ORV_TESTING_HOOKS=ON and ORV_FAULT_INJECTION=ON"
#endif
