-- Fills a board with 1,000,000 players, one game each, for load tests.
-- Run on a database that velnor-server has created (start and stop it once).
-- Scores come from a fixed multiplicative hash, so every run seeds the same board.
BEGIN IMMEDIATE;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
INSERT INTO players(id, device, name) SELECT i, 'load-' || i, 'Oyuncu' || i FROM n;
INSERT INTO submissions(seq, player, score, time, level, received)
    SELECT id, id, (id * 2654435761) % 1000003, 60, 3, 0 FROM players;
INSERT INTO best(player, neg_score, seq) SELECT player, -score, seq FROM submissions;
COMMIT;
