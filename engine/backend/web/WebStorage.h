#pragma once
// The data folder of the page: a folder of Emscripten's IndexedDB file system, mounted and
// loaded by the page before main runs (so the preferences read at start are the stored ones),
// and stored back after every atomic write. Module.velnorStorage counts the writes and the
// ones stored: a write counts as stored only once the browser's transaction has finished.

namespace eng::web {

inline constexpr const char* kDataFolder = "/velnor-data";

// Whether another tab of the game on this origin holds the data folder (asked by the page
// before main): this one must then leave it alone.
bool dataFolderHeldElsewhere();

// From now on every file put in place by writeFileAtomically is stored in IndexedDB.
void storeWritesInIndexedDb();

// Logs what the browser refused to store since the last call (once a frame).
void logStorageFailures();

}  // namespace eng::web
