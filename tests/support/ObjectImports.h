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
// ("src/core/ReadDoor.cpp").
using ObjectImportTable = std::map<std::string, std::set<std::string>>;

// Every object of the engine and the program with what it imports; read
// once a process.
const ObjectImportTable& EngineObjectImports();

// The same of the test program's own objects ("tests/gamedata/...").
const ObjectImportTable& TestObjectImports();

// The objects of a table whose sources lie under the folder ("tests/gamedata/").
ObjectImportTable ObjectsUnder(const ObjectImportTable& table, const std::string& folder);

// Whether an imported symbol is the one a pattern names: the same name, or a
// function of that name with any parameters ("std::filesystem::copy" matches
// "std::filesystem::copy(std::filesystem::path const&, ...)"). A pattern
// ending in '*' matches every symbol that begins with the rest.
bool SymbolMatches(const std::string& symbol, const std::string& pattern);

// Each object importing any of the symbols, with the symbols it imports of
// them.
std::map<std::string, std::set<std::string>> ObjectsImporting(const std::vector<std::string>& patterns,
                                                              const ObjectImportTable& table = EngineObjectImports());

// Each object of the engine, the program or the test program defining any
// of the symbols, with the symbols it defines of them.
std::map<std::string, std::set<std::string>> ObjectsDefining(const std::vector<std::string>& patterns);

// How many places in an object's code and data refer to any of the symbols:
// each call, and each address taken, as the object's relocations tell them
// (its debug information and unwind tables left out). A file allowed one
// call of a kind shows a second one here, wherever in the file it is.
int SymbolReferences(const std::string& object, const std::vector<std::string>& patterns);
