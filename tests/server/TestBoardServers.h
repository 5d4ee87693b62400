#pragma once
// The PostgreSQL cluster and the Redis server of a PostgreSQL test program, started on first use.
#include "tests/support/BoardServers.h"

struct TestBoardServers {
    testsupport::PostgresCluster postgres;
    testsupport::RedisServer redis;

    static TestBoardServers& get()
    {
        static TestBoardServers servers;
        return servers;
    }
};
