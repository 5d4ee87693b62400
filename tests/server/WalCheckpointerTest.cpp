#include "SqliteConnection.h"
#include "WalCheckpointer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>
#include <thread>

using testsupport::TempDir;
using velnor::server::SqliteConnection;
using velnor::server::WalCheckpointer;

namespace {

// Small commits stay in the WAL; once it holds the threshold, the thread
// checkpoints without the writer doing anything more.
TEST(WalCheckpointer, CheckpointsOnItsOwnOnceTheWalReachesTheThreshold)
{
    TempDir dir;
    const std::string path = dir / "wal.db";
    WalCheckpointer checkpointer(path, 8);
    SqliteConnection writer(path, SqliteConnection::Mode::ReadWrite);
    writer.execConstant("CREATE TABLE t(x BLOB)");
    checkpointer.attach(writer);

    writer.execConstant("INSERT INTO t VALUES(1)");
    for (int i = 0; i < 20; ++i)
        writer.execConstant("INSERT INTO t VALUES(zeroblob(3000))");
    // Waits for the other thread; no time is asserted.
    for (int i = 0; i < 1000 && checkpointer.checkpointsDone() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(checkpointer.checkpointsDone(), 0);
}

// Constant writes, with readers always inside a snapshot: a passive
// checkpoint never reaches the end of the WAL, so the WAL never starts over
// and grows with every commit. Past the reset size the checkpoint waits its
// turn and restarts it, and writers wait for it before the WAL reaches twice
// that size.
TEST(WalCheckpointer, KeepsTheWalNearItsResetSizeUnderConstantWrites)
{
    TempDir dir;
    const std::string path = dir / "wal.db";
    constexpr int kResetPages = 256; // 1 MB
    WalCheckpointer checkpointer(path, 32, kResetPages);
    SqliteConnection writer(path, SqliteConnection::Mode::ReadWrite);
    // Synced commits, as the server makes them: a writer that never syncs outruns the
    // checkpoint's own syncs on a busy disk, which the server's writer never does.
    writer.execConstant("PRAGMA synchronous=FULL");
    writer.execConstant("CREATE TABLE t(x BLOB)");
    checkpointer.attach(writer);

    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            SqliteConnection reader(path, SqliteConnection::Mode::QueryOnly);
            while (!done)
                sqlite3_exec(reader.handle(), "BEGIN; SELECT max(rowid) FROM t; COMMIT", nullptr, nullptr, nullptr);
        });
    }
    std::uintmax_t largest = 0;
    // About 24 MB of WAL frames in all.
    std::string error;
    try {
        for (int i = 0; i < 600; ++i) {
            const auto turn = checkpointer.writeTurn();
            writer.execConstant("INSERT INTO t VALUES(zeroblob(40000))");
            if (i % 10 == 0) {
                writer.execConstant("DELETE FROM t WHERE rowid % 2 = 0");
                largest = std::max(largest, std::filesystem::file_size(path + "-wal"));
            }
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    done = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(error, "");
    EXPECT_GT(checkpointer.resetsDone(), 0) << checkpointer.checkpointsDone();
    EXPECT_LE(largest, 2u * kResetPages * 4096 + 32768) << "the WAL reached " << largest << " bytes";
}

} // namespace
