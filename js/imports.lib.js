// SPDX-License-Identifier: MIT
// Tells emcc that the host-read import of glue.c is supplied at load time
// (by lib/core.js); the module imports it as orvtype.readAt.
mergeInto(LibraryManager.library, { readAt: function () {} });
