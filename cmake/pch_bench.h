// The headers most benchmarks parse, once for all of them through their
// precompiled header (bench/CMakeLists.txt). A benchmark includes what it
// uses itself; this list only saves parsing it again.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "host/client/client.h"
#include "host/db/database.h"
#include "host/testing/company.h"
