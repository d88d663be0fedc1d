/*
 * Recursive descent over the lexer's tokens: Parse alternates between parameter declarations and
 * technique blocks until End, techniques hold passes, and passes hold program blocks, texture
 * bindings and state assignments looked up in EffectStateTable. Each method consumes exactly its
 * own construct and returns false through Fail, so any failure unwinds straight out of Parse. Pass
 * items are checked against the EffectFile as it stands, so a texture binding can name only a
 * parameter declared earlier in the text. Number tokens stay text until ToDword or ToFloat
 * converts them, and both accept only text they consume in full.
 */
#include "platform/gfxx/EffectParser.h"

#include <charconv>
#include <cstring>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfxx/EffectStateTable.h"
#include "platform/gfxx/ProgramBounds.h"

namespace plat::gfxx {
namespace {

struct TypeName {
    const char* name;
    EffectValueType type;
};

constexpr TypeName kTypes[] = {
    {"bool", EffectValueType::Bool},         {"int", EffectValueType::Int},
    {"float", EffectValueType::Float},       {"float2", EffectValueType::Float2},
    {"float3", EffectValueType::Float3},     {"float4", EffectValueType::Float4},
    {"float4x4", EffectValueType::Float4x4}, {"texture", EffectValueType::Texture},
    {"textureCube", EffectValueType::TextureCube},
};

bool FindType(std::string_view name, EffectValueType* type) {
    for (const TypeName& entry : kTypes) {
        if (SameName(entry.name, name)) {
            *type = entry.type;
            return true;
        }
    }
    return false;
}

// from_chars takes no float suffix, so 1.5f is cut to 1.5 first.
std::string_view WithoutSuffix(std::string_view text) {
    return !text.empty() && (text.back() == 'f' || text.back() == 'F') ? text.substr(0, text.size() - 1) : text;
}

bool IsHex(std::string_view text) { return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'); }

// Succeeds only when the whole text is consumed: 0x1F gives 31, while a leading sign makes
// from_chars fail for an unsigned target, so -1 and +1 are refused.
bool ToDword(std::string_view text, uint32_t* value) {
    const int base = IsHex(text) ? 16 : 10;
    if (base == 16) {
        text.remove_prefix(2);
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *value, base);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Hex text goes through ToDword, so 0x10 gives 16.0; a leading plus is dropped because from_chars
// accepts only a minus.
bool ToFloat(std::string_view text, float* value) {
    uint32_t hex = 0;
    if (IsHex(text) && ToDword(text, &hex)) {
        *value = static_cast<float>(hex);
        return true;
    }
    text = WithoutSuffix(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool IsBool(const EffectToken& token) { return SameName(token.text, "true") || SameName(token.text, "false"); }

}  // namespace

EffectParser::EffectParser(std::string_view text, std::string sourceName)
    : lexer_(text), sourceName_(std::move(sourceName)) {}

// Always returns false so that callers can return its result directly; a later message never
// replaces the first.
bool EffectParser::Fail(int line, const std::string& message) {
    if (error_.empty()) {
        error_ = sourceName_ + "(" + std::to_string(line) + "): " + message;
    }
    return false;
}

bool EffectParser::Expect(const char* symbol) {
    const EffectToken token = lexer_.Next();
    if (token.kind == EffectTokenKind::Symbol && token.text == symbol) {
        return true;
    }
    const std::string found = token.kind == EffectTokenKind::End ? "the end of the file" : "'" + token.text + "'";
    return Fail(token.line, std::string("expected '") + symbol + "' but found " + found);
}

bool EffectParser::ExpectName(const char* what, EffectToken* token) {
    *token = lexer_.Next();
    if (token->kind == EffectTokenKind::Identifier) {
        return true;
    }
    return Fail(token->line, std::string("expected ") + what);
}

bool EffectParser::Parse(EffectFile* file) {
    // Peek rather than Next, so the method chosen still reads the keyword or type itself.
    EffectToken token = lexer_.Peek();
    for (; token.kind != EffectTokenKind::End; token = lexer_.Peek()) {
        const bool ok = SameName(token.text, "technique") ? ParseTechnique(file) : ParseParameter(file);
        if (!ok) {
            return false;
        }
    }
    // Here token is the End token, so the message points at the last line.
    if (file->techniques.empty()) {
        return Fail(token.line, "the file declares no technique");
    }
    return true;
}

bool EffectParser::ParseParameter(EffectFile* file) {
    EffectParameterDecl parameter;
    EffectToken token = lexer_.Next();
    parameter.line = token.line;
    // shared is an optional prefix; the type then comes from the following token.
    if (SameName(token.text, "shared")) {
        parameter.shared = true;
        token = lexer_.Next();
    }
    if (token.kind != EffectTokenKind::Identifier || !FindType(token.text, &parameter.type)) {
        return Fail(token.line, "expected a parameter type or 'technique' but found '" + token.text + "'");
    }
    EffectToken name;
    if (!ExpectName("a parameter name", &name)) {
        return false;
    }
    parameter.name = name.text;
    // Only earlier declarations are searched, so a repeat is reported at the second name.
    if (file->FindParameter(parameter.name) != nullptr) {
        return Fail(name.line, "parameter '" + parameter.name + "' is declared twice");
    }
    const EffectToken next = lexer_.Peek();
    if (next.kind == EffectTokenKind::Symbol && next.text == "=") {
        lexer_.Next();
        if (!ParseDefault(&parameter)) {
            return false;
        }
    }
    if (!Expect(";")) {
        return false;
    }
    file->parameters.push_back(std::move(parameter));
    return true;
}

bool EffectParser::ParseDefault(EffectParameterDecl* parameter) {
    const uint32_t count = ComponentCount(parameter->type);
    if (count == 0) {
        return Fail(lexer_.Line(), "texture '" + parameter->name + "' takes no value");
    }
    // A default is either one value or a braced comma list: float3 c = {1, 2, 3}; gives three
    // values, while float3 c = 1; reaches the count check and fails with takes 3 numbers, not 1.
    const bool list = lexer_.Peek().text == "{";
    if (list && !Expect("{")) {
        return false;
    }
    for (;;) {
        const EffectToken token = lexer_.Next();
        float value = 0.0f;
        // true and false count only for bool; a bool also takes numbers, stored as floats like
        // every default.
        if (IsBool(token) && parameter->type == EffectValueType::Bool) {
            value = SameName(token.text, "true") ? 1.0f : 0.0f;
        } else if (token.kind != EffectTokenKind::Number || !ToFloat(token.text, &value)) {
            return Fail(token.line, "'" + token.text + "' is not a value for '" + parameter->name + "'");
        }
        parameter->value.push_back(value);
        // A trailing comma such as {1,} fails, since the token after it is a closing brace and not
        // a number.
        if (!list || lexer_.Peek().text != ",") {
            break;
        }
        lexer_.Next();
    }
    if (list && !Expect("}")) {
        return false;
    }
    if (parameter->value.size() != count) {
        return Fail(parameter->line, "'" + parameter->name + "' takes " + std::to_string(count) + " number" +
                                         (count == 1 ? "" : "s") + ", not " +
                                         std::to_string(parameter->value.size()));
    }
    return true;
}

bool EffectParser::ParseTechnique(EffectFile* file) {
    EffectTechniqueDecl technique;
    // Consumes the technique keyword that Parse only peeked.
    technique.line = lexer_.Next().line;
    EffectToken name;
    if (!ExpectName("a technique name", &name) || !Expect("{")) {
        return false;
    }
    technique.name = name.text;
    for (;;) {
        const EffectToken token = lexer_.Next();
        // A technique with no pass at all is accepted.
        if (token.kind == EffectTokenKind::Symbol && token.text == "}") {
            break;
        }
        if (!SameName(token.text, "pass")) {
            const std::string found = token.kind == EffectTokenKind::End ? "the end of the file" : "'" + token.text + "'";
            return Fail(token.line, "expected 'pass' or '}' in technique '" + technique.name + "' but found " + found);
        }
        EffectPassDecl pass;
        pass.line = token.line;
        if (!ParsePass(*file, &pass)) {
            return false;
        }
        technique.passes.push_back(std::move(pass));
    }
    file->techniques.push_back(std::move(technique));
    return true;
}

bool EffectParser::ParsePass(const EffectFile& file, EffectPassDecl* pass) {
    // The name is optional: an identifier before the brace is taken as the name.
    if (lexer_.Peek().kind == EffectTokenKind::Identifier) {
        pass->name = lexer_.Next().text;
    }
    if (!Expect("{")) {
        return false;
    }
    for (;;) {
        const EffectToken token = lexer_.Peek();
        if (token.kind == EffectTokenKind::Symbol && token.text == "}") {
            lexer_.Next();
            break;
        }
        if (!ParsePassItem(file, pass)) {
            return false;
        }
    }
    // A pass that sets only states, with neither program, is valid.
    if (pass->vertex.Empty() != pass->fragment.Empty()) {
        return Fail(pass->line, "a pass needs both a vertex and a fragment program, or neither");
    }
    return true;
}

bool EffectParser::ParsePassItem(const EffectFile& file, EffectPassDecl* pass) {
    EffectToken name;
    // The closing brace was handled by the peek in ParsePass, so only a name can be valid here.
    if (!ExpectName("a state, 'vertex', 'fragment' or '}'", &name)) {
        return false;
    }
    if (SameName(name.text, "vertex")) {
        return ParseProgram(name, &pass->vertex);
    }
    if (SameName(name.text, "fragment")) {
        return ParseProgram(name, &pass->fragment);
    }
    if (SameName(name.text, "Texture")) {
        return ParseTextureBinding(file, pass);
    }
    // Sampler[i].Name and Stage[i].Name carry an index; any other name is a render state with
    // index 0.
    const bool sampler = SameName(name.text, "Sampler");
    if (sampler || SameName(name.text, "Stage")) {
        uint32_t index = 0;
        EffectToken state;
        if (!ParseIndex(&index) || !Expect(".") || !ExpectName("a state name", &state)) {
            return false;
        }
        return ParseState(sampler ? EffectStateKind::Sampler : EffectStateKind::Stage, index, state, pass);
    }
    return ParseState(EffectStateKind::Render, 0, name, pass);
}

bool EffectParser::ParseProgram(const EffectToken& keyword, EffectProgramSource* program) {
    if (!program->Empty()) {
        return Fail(keyword.line, "the pass already has a " + keyword.text + " program");
    }
    if (!lexer_.ReadBlock(&program->text, &program->line)) {
        return Fail(keyword.line, "the " + keyword.text + " program has no '{' or no closing '}'");
    }
    // A whitespace-only block is refused even though ReadBlock succeeded.
    if (program->text.find_first_not_of(" \t\r\n") == std::string::npos) {
        return Fail(keyword.line, "the " + keyword.text + " program is empty");
    }
    std::string why;
    int line = 0;
    // The failure line comes from ProgramBounds, not from the keyword, so it can point inside the
    // block.
    if (!ProgramBounds::Check(program->text, program->line, &why, &line)) {
        return Fail(line, "the " + keyword.text + " program is refused before the driver sees it: " + why);
    }
    return true;
}

bool EffectParser::ParseIndex(uint32_t* index) {
    if (!Expect("[")) {
        return false;
    }
    const EffectToken token = lexer_.Next();
    // Decimal or hex and below gfx::kMaxTextureStages; a signed number already fails in ToDword.
    if (token.kind != EffectTokenKind::Number || !ToDword(token.text, index) || *index >= gfx::kMaxTextureStages) {
        return Fail(token.line, "'" + token.text + "' is not a stage number from 0 to " +
                                    std::to_string(gfx::kMaxTextureStages - 1));
    }
    return Expect("]");
}

bool EffectParser::ParseTextureBinding(const EffectFile& file, EffectPassDecl* pass) {
    EffectTextureBinding binding;
    EffectToken name;
    if (!ParseIndex(&binding.stage) || !Expect("=") || !ExpectName("a texture parameter", &name)) {
        return false;
    }
    const EffectParameterDecl* parameter = file.FindParameter(name.text);
    // The lookup sees only parameters parsed so far, so the texture must be declared above the
    // technique.
    if (parameter == nullptr || !IsTextureType(parameter->type)) {
        return Fail(name.line, "'" + name.text + "' is not a declared texture parameter");
    }
    binding.parameter = name.text;
    pass->textures.push_back(std::move(binding));
    return Expect(";");
}

bool EffectParser::ParseState(EffectStateKind kind, uint32_t index, const EffectToken& name, EffectPassDecl* pass) {
    const EffectStateInfo* info = EffectStateTable::Find(kind, name.text);
    if (info == nullptr) {
        return Fail(name.line, "unknown state '" + name.text + "'");
    }
    // The value stays 0 until ParseStateValue fills it; on failure nothing is pushed.
    EffectStateAssignment assignment{kind, index, info->state, 0};
    if (!Expect("=") || !ParseStateValue(*info, &assignment.value) || !Expect(";")) {
        return false;
    }
    pass->states.push_back(assignment);
    return true;
}

bool EffectParser::ParseStateValue(const EffectStateInfo& info, uint32_t* value) {
    const EffectToken token = lexer_.Next();
    bool ok = false;
    // A name is looked up among the state's named values; a number for a Float state is parsed as
    // a float and stored through gfx::FloatToDword; any other number must be a whole unsigned
    // number, so 1.5 fails there.
    if (token.kind == EffectTokenKind::Identifier) {
        ok = EffectStateTable::FindValue(info, token.text, value);
    } else if (token.kind == EffectTokenKind::Number && info.valueKind == EffectStateValue::Float) {
        float number = 0.0f;
        ok = ToFloat(token.text, &number);
        *value = gfx::FloatToDword(number);
    } else if (token.kind == EffectTokenKind::Number) {
        ok = ToDword(token.text, value);
    }
    if (!ok) {
        return Fail(token.line, "'" + token.text + "' is not a value of state '" + info.name + "'");
    }
    return true;
}

}  // namespace plat::gfxx
