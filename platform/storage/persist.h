#pragma once
// PersistFiles: hands what was written to the files of the data folder to permanent storage where
// files alone are not (a page's files live in memory and are copied into IndexedDB; on a desktop
// a write is already on disk and this does nothing). Asynchronous and coalesced: a call while a
// copy is under way makes one more copy after it. Main thread only.
namespace pf {

void PersistFiles();

}  // namespace pf
