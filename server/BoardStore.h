#pragma once

#include "RankCache.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velnor::server {

// A failed store call. busy: the database could not be had within its bound
// (the request may be tried again); otherwise a real fault.
class StoreError : public std::runtime_error {
public:
    StoreError(bool busy, const std::string& what) : std::runtime_error(what), busy_(busy) {}
    bool busy() const { return busy_; }

private:
    bool busy_;
};

struct PlayerInfo {
    std::string name;
    std::string country;
};

// A row of the board without its rank: the rank comes from a RankIndex.
struct BoardRow {
    BoardKey key;
    std::string name;
    std::string country;
};

// One write of a group-committed batch.
struct BoardWrite {
    enum class Kind { Login, Rename, Submit };
    Kind kind = Kind::Login;
    std::string device;
    std::string text; // Login: the country ("" keeps the stored one); Rename: the name
    std::int32_t puan = 0, sure = 0, seviye = 0;
    // Submit: how many rows around the player's best the answer shows. A store
    // that can reads them inside the batch's transaction (BoardWriteResult::around),
    // which saves a read of its own after the commit; 0 asks for none.
    int rowsAround = 0;
};

// Rows around a board key, read in one snapshot of the board at `version`.
struct BoardNeighbourhood {
    std::optional<BoardKey> key; // the player's best; none: not on the board
    std::vector<BoardRow> ahead; // nearest first
    std::vector<BoardRow> from;  // the player's own row first, then those behind
    std::int64_t version = 0;
};

struct BoardWriteResult {
    std::string name;                // Login: the player's name
    std::optional<BoardKey> removed; // Submit: the best it replaced
    std::optional<BoardKey> added;   // Submit: the new best, if it became one
    // Submit with rowsAround: the rows around the player's best as the batch
    // left the board, at the batch's version: those of the window of
    // rowsAround rows (half of the others ahead, the rest from it on; near
    // either end of the board, as many more from the other side as it lacks).
    // None when the store does not read them.
    std::optional<BoardNeighbourhood> around;
};

// The board's version is the last submission's sequence number: every new
// score moves it, and a rank index at the same version has seen exactly the
// same board.
struct BatchResult {
    std::vector<BoardWriteResult> writes; // in the order of the batch
    std::int64_t version = 0;
};

// Where the board lives. Reads may come from many threads at once and never
// wait for a writer; writes come from one thread, a batch at a time.
// Every call throws StoreError on failure.
class BoardStore {
public:
    virtual ~BoardStore() = default;

    virtual std::optional<PlayerInfo> player(std::string_view device) = 0;
    // The first `limit` rows in board order.
    virtual std::vector<BoardRow> top(int limit) = 0;
    // Up to `ahead` rows before the device's best and `from` rows from it on.
    virtual BoardNeighbourhood around(std::string_view device, int ahead, int from) = 0;

    // The whole batch in one transaction, durable when this returns; on a
    // throw nothing of it was committed. The version is the board's after it.
    // Waits for the database's write lock until `deadline` at most, then
    // throws a busy StoreError.
    virtual BatchResult commit(std::span<const BoardWrite> batch, std::chrono::steady_clock::time_point deadline) = 0;

    // For loading a rank index: every board key in ascending order, and the
    // version they are at, from one snapshot.
    virtual std::int64_t forEachKey(const std::function<void(const BoardKey&)>& visit) = 0;

    // Whether other processes write to the same board: then nothing read may
    // be kept on the ground that this process's writer has not committed since.
    virtual bool sharedWithOtherServers() const { return false; }
};

} // namespace velnor::server
