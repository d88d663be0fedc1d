#pragma once

#include <string>

// Where the checkout, its test fixtures and the built programs lie. Only
// SourcePaths.cpp is built with the paths, so no other test object depends on
// where the tree is.
std::string SourceDir();
std::string TestDataDir();
std::string BinaryDir();
