/*
 * Keeps the board in the test's folder, so the same folder names the same database again.
 */
#include "TestBoard.h"

std::string testBoardDb(const testsupport::TempDir& dir) { return dir / "scores.db"; }

velnor::server::BoardOptions testBoardOptions(velnor::server::BoardOptions options) { return options; }
