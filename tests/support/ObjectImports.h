#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// What the built program's object files import: the symbols each leaves
// undefined for the linker, demangled. A door about a call holds it to the
// objects allowed to make it: a call the compiler kept shows here whatever
// the source's text looks like (a line break, a macro, a pointer to the
// function, a template).
//
// Objects are named by their source path relative to the checkout
// ("src/core/ReadDoor.cpp"); the engine's and the program's own are read.
using ObjectImportTable = std::map<std::string, std::set<std::string>>;

// Every object of the engine and the program with what it imports; read
// once a process.
const ObjectImportTable& EngineObjectImports();

// Whether an imported symbol is the one a pattern names: the same name, or a
// function of that name with any parameters ("std::filesystem::copy" matches
// "std::filesystem::copy(std::filesystem::path const&, ...)"). A pattern
// ending in '*' matches every symbol that begins with the rest.
bool SymbolMatches(const std::string& symbol, const std::string& pattern);

// Each object importing any of the symbols, with the symbols it imports of
// them.
std::map<std::string, std::set<std::string>> ObjectsImporting(const std::vector<std::string>& patterns);

// Each object of the engine, the program or the test program defining any
// of the symbols, with the symbols it defines of them.
std::map<std::string, std::set<std::string>> ObjectsDefining(const std::vector<std::string>& patterns);
