// The headers every test program parses once through its precompiled
// header (cmake/qm.cmake). A test includes what it uses itself; this list
// only saves parsing it again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
