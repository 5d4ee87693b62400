-- The board of seed.sql (1,000,000 players, one game each, the same fixed scores) in a
-- PostgreSQL database that velnor-server has created. psql -v ON_ERROR_STOP=1 -f seed-pg.sql
BEGIN;
INSERT INTO players(id, device, name)
    SELECT i, convert_to('load-' || i, 'UTF8'), 'Oyuncu' || i FROM generate_series(1, 1000000) AS i;
INSERT INTO submissions(seq, player, score, time, level, received)
    SELECT id, id, ((id * 2654435761) % 1000003)::integer, 60, 3, 0 FROM players;
INSERT INTO best(player, neg_score, seq, name, country)
    SELECT s.player, -s.score, s.seq, p.name, p.country FROM submissions AS s JOIN players AS p ON p.id = s.player;
SELECT setval(pg_get_serial_sequence('submissions', 'seq'), 1000000);
COMMIT;
ANALYZE;
