#pragma once
// `krm --fresh --legacy-store`: a fresh sandbox whose local store holds what
// an earlier version of the client kept there, so that a person can watch the
// one-time uploads: 25 favourite MVs, 3 favourite 澜单 and 2 own 澜单 (one of
// them empty), all known to the stand-in's catalogue, and one more favourite
// MV, also kept in the first own 澜单, that the catalogue no longer has.

namespace shell {

// Writes the rows into the store of the current sandbox. False when the store cannot be opened.
bool seedLegacyStore();

}  // namespace shell
