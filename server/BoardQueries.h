#pragma once

// Every SQL text of the score board. Values only ever arrive as bound
// parameters. Kept apart so that tests can check each statement's query plan.
namespace velnor::server::board_sql {

inline constexpr int kSchemaVersion = 2;

inline constexpr const char* kSchema = R"sql(
CREATE TABLE players(
    id      INTEGER PRIMARY KEY,
    device  TEXT NOT NULL UNIQUE,
    name    TEXT NOT NULL,
    country TEXT NOT NULL DEFAULT ''
);
-- Every game ever reported; never updated. seq is the server's order of
-- arrival and breaks ties on the board (the client's clock is not trusted).
CREATE TABLE submissions(
    seq      INTEGER PRIMARY KEY AUTOINCREMENT,
    player   INTEGER NOT NULL REFERENCES players(id),
    score    INTEGER NOT NULL,
    time     INTEGER NOT NULL,
    level    INTEGER NOT NULL,
    received INTEGER NOT NULL
);
-- The board: each player's best game. The score is stored negated so that
-- board order is one ascending walk of best_board.
CREATE TABLE best(
    player    INTEGER PRIMARY KEY REFERENCES players(id),
    neg_score INTEGER NOT NULL,
    seq       INTEGER NOT NULL REFERENCES submissions(seq)
);
CREATE UNIQUE INDEX best_board ON best(neg_score, seq);
CREATE INDEX submissions_player ON submissions(player, seq);
PRAGMA user_version = 2;
)sql";

// A board of version 1 lacks only the index that finds a player's last game.
inline constexpr const char* kUpgradeFrom1 = R"sql(
CREATE INDEX IF NOT EXISTS submissions_player ON submissions(player, seq);
PRAGMA user_version = 2;
)sql";

// A game the server was told of again: the same score, time and level as the
// player's last game, received within kRetryWindowSeconds of it. It is a retry
// (an answer that got lost on the way) and is recorded once. A second game
// played exactly the same that soon is recorded once too; that changes no
// board, since an equal score never replaces a best.
inline constexpr int kRetryWindowSeconds = 600;
inline constexpr const char* kIsRetry = R"sql(
SELECT 1 FROM (SELECT score, time, level, received FROM submissions WHERE player = ?1 ORDER BY seq DESC LIMIT 1)
WHERE score = ?2 AND time = ?3 AND level = ?4 AND received >= CAST(strftime('%s', 'now') AS INTEGER) - ?5
)sql";

// New players get the next id and, unless a name is given, prefix || id.
// MAX(id) must stay a scalar subquery: as the FROM of the INSERT's SELECT it
// becomes a co-routine that scans every player.
inline constexpr const char* kInsertPlayer = R"sql(
INSERT INTO players(id, device, name)
SELECT m, ?1, COALESCE(?2, ?3 || m) FROM (SELECT COALESCE((SELECT MAX(id) FROM players), 0) + 1 AS m) WHERE true
ON CONFLICT(device) DO NOTHING
)sql";

// A known country replaces the stored one; an unknown one keeps it.
inline constexpr const char* kSetCountry = "UPDATE players SET country = ?2 WHERE device = ?1 AND country <> ?2";

inline constexpr const char* kUpsertName = R"sql(
INSERT INTO players(id, device, name)
SELECT m, ?1, ?2 FROM (SELECT COALESCE((SELECT MAX(id) FROM players), 0) + 1 AS m) WHERE true
ON CONFLICT(device) DO UPDATE SET name = excluded.name
)sql";

inline constexpr const char* kPlayerId = "SELECT id FROM players WHERE device = ?1";
inline constexpr const char* kPlayerName = "SELECT name, country FROM players WHERE device = ?1";

inline constexpr const char* kInsertSubmission = R"sql(
INSERT INTO submissions(player, score, time, level, received)
VALUES(?1, ?2, ?3, ?4, CAST(strftime('%s', 'now') AS INTEGER))
RETURNING seq
)sql";

// Replaces the best only when strictly higher, so an equal score keeps its
// earlier place.
// Returns the new board key when the best changed, no row when it stayed,
// so that the rank cache follows what the database decided.
inline constexpr const char* kUpsertBest = R"sql(
INSERT INTO best(player, neg_score, seq) VALUES(?1, ?2, ?3)
ON CONFLICT(player) DO UPDATE SET neg_score = excluded.neg_score, seq = excluded.seq
WHERE excluded.neg_score < best.neg_score
RETURNING neg_score, seq
)sql";

// The key a new best replaces in the rank cache.
inline constexpr const char* kBestOfPlayer = "SELECT neg_score, seq FROM best WHERE player = ?1";

// The board's version: the last submission's seq (sqlite_sequence holds one
// row per AUTOINCREMENT table).
inline constexpr const char* kBoardVersion =
    "SELECT COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'submissions'), 0)";

// The name a new player gets is this prefix and the player's id.
inline constexpr const char* kDefaultNamePrefix = "Oyuncu";

// Loads the rank index at start-up: one walk of best_board in board order.
inline constexpr const char* kBoardKeys = "SELECT neg_score, seq FROM best ORDER BY neg_score, seq";

inline constexpr const char* kTop = R"sql(
SELECT b.neg_score, b.seq, p.name, p.country
FROM best AS b JOIN players AS p ON p.id = b.player
ORDER BY b.neg_score, b.seq LIMIT ?1
)sql";

inline constexpr const char* kBestOf = R"sql(
SELECT b.neg_score, b.seq FROM best AS b JOIN players AS p ON p.id = b.player WHERE p.device = ?1
)sql";

// The rank by definition: 1 + this. O(rank) (70 ms at rank 10^6), so requests
// take ranks from the rank cache; tests hold the cache to this count.
// Two plain range counts: about twice as fast as one row-value range.
inline constexpr const char* kCountAhead = R"sql(
SELECT (SELECT count(*) FROM best WHERE neg_score < ?1)
     + (SELECT count(*) FROM best WHERE neg_score = ?1 AND seq < ?2)
)sql";

// Nearest first.
inline constexpr const char* kAhead = R"sql(
SELECT b.neg_score, b.seq, p.name, p.country
FROM best AS b JOIN players AS p ON p.id = b.player
WHERE (b.neg_score, b.seq) < (?1, ?2)
ORDER BY b.neg_score DESC, b.seq DESC LIMIT ?3
)sql";

// The player's own row first, then those behind.
inline constexpr const char* kFrom = R"sql(
SELECT b.neg_score, b.seq, p.name, p.country
FROM best AS b JOIN players AS p ON p.id = b.player
WHERE (b.neg_score, b.seq) >= (?1, ?2)
ORDER BY b.neg_score, b.seq LIMIT ?3
)sql";

// Every statement run per request, for plan checks.
inline constexpr const char* kPerRequest[] = {kInsertPlayer, kSetCountry, kUpsertName, kPlayerId, kPlayerName,
                                              kIsRetry, kInsertSubmission,
                                              kUpsertBest, kBestOfPlayer, kTop, kBestOf, kAhead, kFrom, kBoardVersion};

} // namespace velnor::server::board_sql
