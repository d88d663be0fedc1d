/*
 * The lexer holds only a string_view of the text, so the text must outlive the parser. Parse
 * drives the private parse methods, which all share that one lexer position; a second Parse on the
 * same parser starts at the end of the text. Error stays empty while nothing has failed.
 */
#pragma once

#include <string>
#include <string_view>

#include "platform/gfxx/EffectFile.h"
#include "platform/gfxx/EffectLexer.h"

namespace plat::gfxx {

struct EffectStateInfo;

// Reads the text of an effect file (docs/effects.md) into an EffectFile.
// The first error stops it, with a message "source(line): what".
class EffectParser {
public:
    EffectParser(std::string_view text, std::string sourceName);

    bool Parse(EffectFile* file);
    const std::string& Error() const { return error_; }

private:
    bool Fail(int line, const std::string& message);
    bool Expect(const char* symbol);
    bool ExpectName(const char* what, EffectToken* token);
    bool ParseParameter(EffectFile* file);
    bool ParseDefault(EffectParameterDecl* parameter);
    bool ParseTechnique(EffectFile* file);
    bool ParsePass(const EffectFile& file, EffectPassDecl* pass);
    bool ParsePassItem(const EffectFile& file, EffectPassDecl* pass);
    bool ParseProgram(const EffectToken& keyword, EffectProgramSource* program);
    bool ParseIndex(uint32_t* index);
    bool ParseTextureBinding(const EffectFile& file, EffectPassDecl* pass);
    bool ParseState(EffectStateKind kind, uint32_t index, const EffectToken& name, EffectPassDecl* pass);
    bool ParseStateValue(const EffectStateInfo& info, uint32_t* value);

    EffectLexer lexer_;
    std::string sourceName_;
    std::string error_;
};

}  // namespace plat::gfxx
