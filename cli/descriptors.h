// SPDX-License-Identifier: MIT
// The descriptors of the run, which the limit of open files bounds: inputs
// in flight take turns, and an open that met the limit is tried again once
// another descriptor is free, so that answers do not depend on -j.
#pragma once

namespace cli {

// Around the identification of one input; BeginInput waits for a turn.
void BeginInput();
void EndInput();
// A descriptor was closed (by the walk of folders).
void DescriptorFreed();

// The count of descriptors freed so far: taken before an open, for
// AwaitDescriptor.
unsigned long DescriptorsFreed();

// After an open failed for want of descriptors: waits until another is
// freed since `before` (at once when one was), and true to try again; false
// when none will be (nothing else holds any, or the wait has lasted too
// long). `holdingInput`: the caller is between BeginInput and EndInput.
bool AwaitDescriptor(unsigned long before, bool holdingInput);

}  // namespace cli
