/*
 * Hands the test code the three directories fixed in at build time, as strings.
 */
#include "support/SourcePaths.h"

std::string SourceDir() { return BF_SOURCE_DIR; }

std::string TestDataDir() { return BF_TEST_DATA_DIR; }

std::string BinaryDir() { return BF_BINARY_DIR; }
