#include "SqliteConnection.h"
#include "WalCheckpointer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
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

} // namespace
