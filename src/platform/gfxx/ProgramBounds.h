#pragma once

#include <string>
#include <string_view>

namespace plat::gfxx {

// What a program of an effect's pass may hold before a driver compiles it.
// Drivers compile recursively, a call or more for each operand of an
// expression and each level of brackets, so a long expression or a deep
// one takes the driver's stack: tokens per statement, statements, and the
// nesting of (), [] and {} are bounded (core/Budgets.h). A statement ends at
// ";", "{" or "}"; a token is a name, a number or an operator character.
// Preprocessor directives are refused: a macro expands past what the text
// shows.
class ProgramBounds {
public:
    // True when the text is within the bounds; otherwise why not, and the
    // line (counted from firstLine) where it passes them.
    static bool Check(std::string_view text, int firstLine, std::string* why, int* line);
};

}  // namespace plat::gfxx
