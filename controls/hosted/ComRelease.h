#pragma once

// Lets go of a held interface, the member cleared first: the release may run code of the
// object that calls back into its holder.
template <typename Interface>
void ReleaseInto(Interface*& pointer) {
  if (!pointer) return;
  Interface* old = pointer;
  pointer = nullptr;
  old->Release();
}
