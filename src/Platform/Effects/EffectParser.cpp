/*
 * Turns an effect's text into an EffectDescription, and can also flatten #include rows into one
 * text. ParseEffect runs a Parser: SkipSpace drops blanks and carries out directives, Lex makes
 * tokens, and the Parse methods consume them with one token of lookahead and append finished
 * declarations. Open files form a stack whose top is being read, so a declaration may start in one
 * file and end in another. The first fault sets failed_ and the methods unwind; texture names are
 * checked last. InlineIncludes works row by row without the Parser, writing #line rows that keep
 * later error places right.
 */
#include "Platform/Effects/EffectParser.h"

#include "Platform/Graphics/GraphicsTypes.h"
#include "Platform/System/Text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace plat
{

bool IsTextureType(ParameterType type)
{
    return type == ParameterType::Texture || type == ParameterType::Texture1D ||
           type == ParameterType::Texture2D || type == ParameterType::Texture3D ||
           type == ParameterType::TextureCube;
}

bool IsSamplerType(ParameterType type)
{
    return type == ParameterType::Sampler || type == ParameterType::Sampler1D ||
           type == ParameterType::Sampler2D || type == ParameterType::Sampler3D ||
           type == ParameterType::SamplerCube;
}

// An elements of 0 counts as one value: a float3 gives 4*1*3 = 12 bytes and a float4x4[2] gives
// 4*4*4*2 = 128. ParseParameter divides the result by 4 to learn how many initial values it must
// find.
std::uint32_t ParameterDescription::ByteSize() const
{
    if (type != ParameterType::Bool && type != ParameterType::Int && type != ParameterType::Float)
        return 0;
    return 4 * rows * columns * (elements == 0 ? 1 : elements);
}

// Returns the first match as a pointer into the caller's vector, good until that vector changes.
// ParseAnnotations refuses exact repeats, but Size and size may stand side by side, and then
// ignoreCase finds the earlier one.
const Annotation* FindAnnotation(const std::vector<Annotation>& annotations, const std::string& name,
                                 bool ignoreCase)
{
    for (const Annotation& a : annotations)
        if (ignoreCase ? EqualNoCase(a.name, name) : a.name == name)
            return &a;
    return nullptr;
}

// Builds the start of an error line, such as "water.fxh(12,5): ". File 0 is the effect itself and
// has no name, so its places read "(12,5): "; an index past the file list is written the same way.
std::string DescribePlace(const EffectDescription& effect, const SourcePlace& place)
{
    std::string text;
    if (place.file != 0 && place.file < effect.files.size())
        text = effect.files[place.file];
    return text + "(" + std::to_string(place.line) + "," + std::to_string(place.column) + "): ";
}

namespace
{

enum class TokenKind
{
    // Also what Lex returns once parsing has failed, so code waiting for some other token stops
    // instead of running on.
    End,
    Ident,
    Number,
    String,
    // A single character, so a minus before a number is a token of its own and the readers of
    // values put the two together.
    Punct,
};

struct Token
{
    TokenKind kind = TokenKind::End;
    // A string's text comes without its quotes and with escapes resolved; a number keeps its
    // spelling, suffix included, until it is converted.
    std::string text;
    SourcePlace place;
};

// One open text with its own read position. While an include is read, the file that named it waits
// lower in the stack and later goes on from where it stopped.
struct Source
{
    std::string text;
    std::size_t pos = 0;
    // Index into the description's files, 0 for the effect itself. #line can change it together
    // with the line.
    std::uint32_t file = 0;
    std::uint32_t line = 1;
    std::uint32_t column = 1;
};

// A type keyword and its shape. Vectors are one row, so float3 is 1 by 3.
struct TypeWord
{
    const char* word;
    ParameterType type;
    std::uint32_t rows, columns;
};

// FindType compares the words exactly, case included: "texture2D" is a type, "texture2d" is not.
// ReadList also looks here to recognise the opening of "float4(...)".
constexpr TypeWord kTypes[] = {
    {"bool", ParameterType::Bool, 1, 1},
    {"int", ParameterType::Int, 1, 1},
    {"float", ParameterType::Float, 1, 1},
    {"float2", ParameterType::Float, 1, 2},
    {"float3", ParameterType::Float, 1, 3},
    {"float4", ParameterType::Float, 1, 4},
    {"float3x3", ParameterType::Float, 3, 3},
    {"float4x4", ParameterType::Float, 4, 4},
    {"matrix", ParameterType::Float, 4, 4},
    {"string", ParameterType::String, 1, 1},
    {"texture", ParameterType::Texture, 1, 1},
    {"texture1D", ParameterType::Texture1D, 1, 1},
    {"texture2D", ParameterType::Texture2D, 1, 1},
    {"texture3D", ParameterType::Texture3D, 1, 1},
    {"textureCUBE", ParameterType::TextureCube, 1, 1},
    {"sampler", ParameterType::Sampler, 1, 1},
    {"sampler1D", ParameterType::Sampler1D, 1, 1},
    {"sampler2D", ParameterType::Sampler2D, 1, 1},
    {"sampler3D", ParameterType::Sampler3D, 1, 1},
    {"samplerCUBE", ParameterType::SamplerCube, 1, 1},
};

const TypeWord* FindType(const std::string& word)
{
    for (const TypeWord& t : kTypes)
        if (word == t.word)
            return &t;
    return nullptr;
}

bool IsIdentStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsIdentChar(char c)
{
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A profile as the caps report versions: "ps_1_4", "ps_2_a", "vs_2_0"; 0 when not one.
std::uint32_t ProfileVersion(const std::string& profile, CodeKind kind)
{
    // The size is tested first, which makes the fixed positions read afterwards valid.
    if (profile.size() != 6 || profile[2] != '_' || profile[4] != '_' || !IsDigit(profile[3]))
        return 0;
    std::uint32_t major = static_cast<std::uint32_t>(profile[3] - '0');
    char m = profile[5];
    // The letters a and b become 0xA and 0xB, and any other character becomes 99, which is refused
    // below. "ps_2_a" gives major 2 and minor 0xA.
    std::uint32_t minor = IsDigit(m) ? static_cast<std::uint32_t>(m - '0')
                                     : (m == 'a'   ? 0xAu
                                        : m == 'b' ? 0xBu
                                                   : 99u);
    if (kind == CodeKind::Fragment && profile.compare(0, 2, "ps") == 0)
    {
        // The test minor >= 0xA lets 99 through as well; the return line takes it out again.
        bool known = (major == 1 && minor >= 1 && minor <= 4) ||
                     (major == 2 && (minor == 0 || minor >= 0xA)) || (major == 3 && minor == 0);
        return known && minor != 99 ? PixelShaderVersion(major, minor) : 0;
    }
    if (kind == CodeKind::Vertex && profile.compare(0, 2, "vs") == 0)
    {
        bool known = (major == 1 && minor == 1) || (major == 2 && (minor == 0 || minor == 0xA)) ||
                     (major == 3 && minor == 0);
        return known ? VertexShaderVersion(major, minor) : 0;
    }
    // A profile of the other kind ends here too: "ps_2_0" on a vertex block gives 0, which
    // ParseCode reports as unknown.
    return 0;
}

// Recursive descent over one effect, made for a single Run. The void methods report failure
// through failed_ alone, so a caller must test it before going on with what they produced.
class Parser
{
public:
    Parser(EffectInclude* include, EffectDescription* effect) : include_(include), effect_(effect) {}

    bool Run(std::string_view text)
    {
        // Slot 0 stands for the effect and must exist before an include is read, because FileIndex
        // appends behind it and searches from 1.
        effect_->files.assign(1, std::string());
        auto main = std::make_unique<Source>();
        main->text = std::string(text);
        sources_.push_back(std::move(main));
        while (!failed_)
        {
            Token t = Next();
            // Short of a failure, End means the outermost text is used up, since SkipSpace leaves
            // finished includes before Lex looks for a token.
            if (failed_ || t.kind == TokenKind::End)
                break;
            // Whatever starts with no keyword named here goes to ParseParameter, which also words
            // the error for a stray token.
            if (t.kind == TokenKind::Ident && t.text == "technique")
                ParseTechnique(t);
            else if (t.kind == TokenKind::Ident &&
                     (t.text == "code" || t.text == "vertex" || t.text == "fragment"))
                ParseCode(t);
            else
                ParseParameter(t);
        }
        if (!failed_)
            Resolve();
        return !failed_;
    }

    // Holds at most one line, because Fail ignores every call after the first. Empty after
    // success.
    std::string errors;

private:
    // ---- characters ----
    Source& Cur() { return *sources_.back(); }
    // Gives '\0' past the end, so looking ahead needs no bounds test. A loop that runs until some
    // other character must still ask AtEndOfSource, or it would not stop there.
    char Ch(std::size_t ahead = 0)
    {
        Source& s = Cur();
        return s.pos + ahead < s.text.size() ? s.text[s.pos + ahead] : '\0';
    }
    bool AtEndOfSource() { return Cur().pos >= Cur().text.size(); }
    // The one place that moves pos, which keeps line and column in step with it. Columns count
    // bytes, so a tab or carriage return counts as one.
    void Advance()
    {
        Source& s = Cur();
        if (s.pos >= s.text.size())
            return;
        if (s.text[s.pos] == '\n')
        {
            ++s.line;
            s.column = 1;
        }
        else
        {
            ++s.column;
        }
        ++s.pos;
    }
    SourcePlace Here() { return {Cur().file, Cur().line, Cur().column}; }

    // Keeps the first fault and drops later ones, so a caller may add a general message after a
    // helper has failed with a precise one: for the array size 3.5 NumberAsInt reports the bad
    // number, and the "bad array size" that follows is ignored.
    void Fail(const SourcePlace& place, const std::string& message)
    {
        if (failed_)
            return;
        failed_ = true;
        errors += DescribePlace(*effect_, place) + "error: " + message + "\n";
    }

    // Blanks, comments and, at the start of a line, the directives #include and #line.
    void SkipSpace()
    {
        // Each turn uses up one source. When an include ends, reading goes on in the file that
        // named it, so the caller notices no break.
        for (;;)
        {
            while (!AtEndOfSource())
            {
                char c = Ch();
                if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v')
                {
                    Advance();
                }
                else if (c == '/' && Ch(1) == '/')
                {
                    while (!AtEndOfSource() && Ch() != '\n')
                        Advance();
                }
                else if (c == '/' && Ch(1) == '*')
                {
                    SourcePlace start = Here();
                    Advance();
                    Advance();
                    while (!AtEndOfSource() && !(Ch() == '*' && Ch(1) == '/'))
                        Advance();
                    // A comment must end in the file it began in, so an include cannot comment out
                    // part of the file that names it.
                    if (AtEndOfSource())
                        return Fail(start, "comment has no closing */");
                    Advance();
                    Advance();
                }
                else if (c == '#')
                {
                    // This may push a source, in which case the inner loop's next test already
                    // looks at the included text.
                    Directive();
                    if (failed_)
                        return;
                }
                else
                {
                    return;
                }
            }
            // The effect's own source is never popped, so Cur() stays valid at the end and can
            // still give a place for an error.
            if (sources_.size() == 1)
                return;
            sources_.pop_back(); // the end of an include: back to the file that named it
        }
    }

    std::string DirectiveWord()
    {
        while (Ch() == ' ' || Ch() == '\t')
            Advance();
        std::string word;
        while (IsIdentChar(Ch()))
        {
            word += Ch();
            Advance();
        }
        return word;
    }

    // Takes the name as written, without the escapes Lex knows, so a backslash stays in it. The
    // closing quote must be on the same line.
    bool DirectiveString(std::string* out)
    {
        while (Ch() == ' ' || Ch() == '\t')
            Advance();
        if (Ch() != '"')
            return false;
        Advance();
        while (!AtEndOfSource() && Ch() != '"' && Ch() != '\n')
        {
            out->push_back(Ch());
            Advance();
        }
        if (Ch() != '"')
            return false;
        Advance();
        return true;
    }

    // Stops on the newline, not past it; the #line branch counts on that.
    void RestOfLineMustBeEmpty(const SourcePlace& place)
    {
        while (Ch() == ' ' || Ch() == '\t' || Ch() == '\r')
            Advance();
        if (Ch() == '/' && Ch(1) == '/')
            while (!AtEndOfSource() && Ch() != '\n')
                Advance();
        if (!AtEndOfSource() && Ch() != '\n')
            Fail(place, "unexpected text after the directive");
    }

    // Runs inside SkipSpace, so it works on characters. Calling Next or Peek from here would lead
    // back into SkipSpace in the middle of a directive.
    void Directive()
    {
        SourcePlace place = Here();
        Advance(); // '#'
        std::string word = DirectiveWord();
        if (word == "include")
        {
            std::string name;
            if (!DirectiveString(&name) || name.empty())
                return Fail(place, "#include needs a file name in double quotes");
            // Done before the push, while Cur() is still the including file. Its position then
            // rests at the line end, where reading resumes after the include.
            RestOfLineMustBeEmpty(place);
            if (failed_)
                return;
            // One of the sources is the effect itself, so size minus one includes are open at this
            // point, and at most kMaxIncludeDepth may be open at once.
            if (sources_.size() > static_cast<std::size_t>(kMaxIncludeDepth))
                return Fail(place, "includes nest too deep at \"" + name + "\"");
            // Looks at the open files alone: naming the same file twice in a row is allowed, but
            // a.fxh naming b.fxh naming a.fxh is refused.
            for (const auto& s : sources_)
                if (s->file != 0 && effect_->files[s->file] == name)
                    return Fail(place, "\"" + name + "\" includes itself");
            auto inc = std::make_unique<Source>();
            // Without a handler every #include fails. The file gets its index after it has opened,
            // so a failed include adds no name to the list.
            if (include_ == nullptr || !include_->Open(name, &inc->text))
                return Fail(place, "cannot open include file \"" + name + "\"");
            inc->file = FileIndex(name);
            sources_.push_back(std::move(inc));
        }
        else if (word == "line")
        {
            while (Ch() == ' ' || Ch() == '\t')
                Advance();
            std::string digits;
            // Nine digits always fit atoi's 32-bit int. A tenth is left unread, and
            // RestOfLineMustBeEmpty then refuses the line.
            while (IsDigit(Ch()) && digits.size() < 9)
            {
                digits += Ch();
                Advance();
            }
            std::string name;
            bool named = Ch() == ' ' || Ch() == '\t' ? DirectiveString(&name) : false;
            if (digits.empty() || std::atoi(digits.c_str()) < 1)
                return Fail(place, "#line needs a line number");
            RestOfLineMustBeEmpty(place);
            if (failed_)
                return;
            // An empty name means the effect itself; InlineInto writes it when it returns to the
            // outermost text. With no name the file stays as it was.
            if (named)
                Cur().file = name.empty() ? 0 : FileIndex(name);
            if (!AtEndOfSource())
                Advance(); // the line end; the next line has the number given
            Cur().line = static_cast<std::uint32_t>(std::atoi(digits.c_str()));
            Cur().column = 1;
        }
        else
        {
            Fail(place, "unknown directive #" + word);
        }
    }

    // Gives a known name its old index, so a file included twice is listed once. The search starts
    // at 1 because slot 0 is the unnamed effect.
    std::uint32_t FileIndex(const std::string& name)
    {
        for (std::size_t i = 1; i < effect_->files.size(); ++i)
            if (effect_->files[i] == name)
                return static_cast<std::uint32_t>(i);
        effect_->files.push_back(name);
        return static_cast<std::uint32_t>(effect_->files.size() - 1);
    }

    // ---- tokens ----
    Token Lex()
    {
        SkipSpace();
        Token t;
        // Taken after the blanks are gone, so the place is the token's first character, in
        // whichever file that turned out to be.
        t.place = Here();
        if (failed_ || AtEndOfSource())
            return t;
        char c = Ch();
        if (IsIdentStart(c))
        {
            t.kind = TokenKind::Ident;
            while (IsIdentChar(Ch()))
            {
                t.text += Ch();
                Advance();
            }
        }
        else if (IsDigit(c) || (c == '.' && IsDigit(Ch(1))))
        {
            t.kind = TokenKind::Number;
            // Malformed tails such as 1.2.3 or 12abc are taken whole, so the conversion can refuse
            // the entire word. A sign joins just after an exponent: 1e-5 is one token, but in
            // 0xe-5 the e is a hex digit and the minus ends the number.
            while (IsIdentChar(Ch()) || Ch() == '.' ||
                   ((Ch() == '+' || Ch() == '-') && !t.text.empty() &&
                    (t.text.back() == 'e' || t.text.back() == 'E') && t.text.compare(0, 2, "0x") != 0))
            {
                t.text += Ch();
                Advance();
            }
        }
        else if (c == '"')
        {
            t.kind = TokenKind::String;
            Advance();
            while (!AtEndOfSource() && Ch() != '"' && Ch() != '\n')
            {
                // Skips the backslash of an escaped quote or backslash, so the character after it
                // is taken as plain text and cannot close the string. Other backslashes are kept.
                if (Ch() == '\\' && (Ch(1) == '"' || Ch(1) == '\\'))
                    Advance();
                t.text += Ch();
                Advance();
            }
            if (Ch() != '"')
            {
                Fail(t.place, "string has no closing double quote");
                return Token{};
            }
            Advance();
        }
        else
        {
            t.kind = TokenKind::Punct;
            t.text = std::string(1, c);
            Advance();
        }
        return t;
    }

    // A peeked token goes out first. It has been lexed already, so the source stands behind it.
    Token Next()
    {
        if (peeked_)
        {
            Token t = std::move(*peeked_);
            peeked_.reset();
            return t;
        }
        return Lex();
    }
    // The reference points into peeked_ and dies at the next call of Next. Looking ahead may
    // already carry out a directive and open an include.
    const Token& Peek()
    {
        if (!peeked_)
            peeked_ = Lex();
        return *peeked_;
    }
    bool PeekIs(const char* punct) { return Peek().kind == TokenKind::Punct && Peek().text == punct; }
    bool Accept(const char* punct)
    {
        if (!PeekIs(punct))
            return false;
        Next();
        return true;
    }
    static std::string Describe(const Token& t)
    {
        if (t.kind == TokenKind::End)
            return "the end of the file";
        if (t.kind == TokenKind::String)
            return "\"" + t.text + "\"";
        return "'" + t.text + "'";
    }
    bool Expect(const char* punct)
    {
        Token t = Next();
        if (failed_)
            return false;
        if (t.kind != TokenKind::Punct || t.text != punct)
        {
            Fail(t.place, std::string("expected '") + punct + "' but found " + Describe(t));
            return false;
        }
        return true;
    }
    // *t is filled even on failure, with the token that was found instead.
    bool ExpectIdent(Token* t, const char* what)
    {
        *t = Next();
        if (failed_)
            return false;
        if (t->kind != TokenKind::Ident)
        {
            Fail(t->place, std::string("expected ") + what + " but found " + Describe(*t));
            return false;
        }
        return true;
    }

    // ---- values ----
    // A number with an optional sign, or true/false; the text as a number and whether it was a word.
    bool ReadScalar(Token* t, bool* negative)
    {
        *negative = Accept("-");
        *t = Next();
        if (failed_)
            return false;
        if (t->kind == TokenKind::Number)
            return true;
        // A minus before a word is refused, so "-true" is an error.
        if (!*negative && t->kind == TokenKind::Ident && (t->text == "true" || t->text == "false"))
            return true;
        Fail(t->place, "expected a number but found " + Describe(*t));
        return false;
    }

    bool NumberAsFloat(const Token& t, bool negative, float* out)
    {
        std::string text = t.text;
        if (t.kind == TokenKind::Ident)
        {
            *out = t.text == "true" ? 1.0f : 0.0f;
            return true;
        }
        // The f of "1.5f" is a suffix and goes; in "0x1f" it is a digit and must stay.
        if (!text.empty() && (text.back() == 'f' || text.back() == 'F') && text.compare(0, 2, "0x") != 0)
            text.pop_back();
        char* end = nullptr;
        double d = ParseDoubleC(text.c_str(), &end);
        // The whole text must convert and still be finite as a float: 1e39 fits a double but not a
        // float, so it is refused.
        if (text.empty() || *end != '\0' || !std::isfinite(static_cast<float>(d)))
        {
            Fail(t.place, "bad number '" + t.text + "'");
            return false;
        }
        *out = static_cast<float>(negative ? -d : d);
        return true;
    }

    bool NumberAsInt(const Token& t, bool negative, std::int32_t* out)
    {
        if (t.kind == TokenKind::Ident)
        {
            *out = t.text == "true" ? 1 : 0;
            return true;
        }
        char* end = nullptr;
        errno = 0;
        // Base 0 reads 0x10 as 16 and 010 as 8. Reading stops at the first character that does not
        // belong, so 3.5 leaves ".5" behind and is refused.
        long long v = std::strtoll(t.text.c_str(), &end, 0);
        // Values up to 0xFFFFFFFF pass although the result is signed; the casts below keep their
        // bits, so 0xFFFFFFFF is stored as -1.
        if (*end != '\0' || errno == ERANGE || v > 0xFFFFFFFFll)
        {
            Fail(t.place, "bad whole number '" + t.text + "'");
            return false;
        }
        if (negative)
            v = -v;
        *out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return true;
    }

    // "{ v, v, ... }", "float4(v, ...)" or one value.
    bool ReadList(std::vector<Token>* values, std::vector<bool>* negatives, bool strings)
    {
        // Stays empty for a lone value, and the loop then returns after one turn without looking
        // for a comma.
        std::string close;
        if (Accept("{"))
        {
            close = "}";
        }
        else if (!strings && Peek().kind == TokenKind::Ident && FindType(Peek().text) != nullptr)
        {
            // The type word just opens the list, and its size is not compared with the values
            // given. For parameters, ParseParameter counts them against the declared size.
            Next();
            if (!Expect("("))
                return false;
            close = ")";
        }
        for (;;)
        {
            // Tried while the list is still empty, so "{}" gives no values. "{1,}" fails, because
            // after a comma another value must follow.
            if (!close.empty() && values->empty() && Accept(close.c_str()))
                return true;
            Token t;
            bool negative = false;
            if (strings)
            {
                t = Next();
                if (failed_)
                    return false;
                if (t.kind != TokenKind::String)
                {
                    Fail(t.place, "expected a string but found " + Describe(t));
                    return false;
                }
            }
            else if (!ReadScalar(&t, &negative))
            {
                return false;
            }
            values->push_back(t);
            negatives->push_back(negative);
            // Allows 4096 values, so an initial value can cover at most 256 elements of a float4x4
            // array, at 16 values each.
            if (values->size() > 4096)
            {
                Fail(t.place, "too many values");
                return false;
            }
            if (close.empty())
                return true;
            if (Accept(close.c_str()))
                return true;
            if (!Expect(","))
                return false;
        }
    }

    // Having no "<" is success with nothing added. An entry joins the list after its semicolon, so
    // a fault inside it leaves the earlier entries complete.
    bool ParseAnnotations(std::vector<Annotation>* annotations)
    {
        if (!Accept("<"))
            return true;
        while (!failed_ && !Accept(">"))
        {
            Token type, name;
            if (!ExpectIdent(&type, "an annotation type"))
                return false;
            Annotation a;
            if (type.text == "bool")
                a.type = AnnotationType::Bool;
            else if (type.text == "int")
                a.type = AnnotationType::Int;
            else if (type.text == "float")
                a.type = AnnotationType::Float;
            else if (type.text == "string")
                a.type = AnnotationType::String;
            else
                return Fail(type.place, "unknown annotation type '" + type.text + "'"), false;
            if (!ExpectIdent(&name, "an annotation name"))
                return false;
            a.name = name.text;
            if (Accept("["))
            {
                a.isArray = true;
                if (!Expect("]"))
                    return false;
            }
            if (!Expect("="))
                return false;
            // Braces make an array even without "[]", so "int a = {1};" counts as one.
            if (PeekIs("{"))
                a.isArray = true;
            std::vector<Token> values;
            std::vector<bool> negatives;
            if (!ReadList(&values, &negatives, a.type == AnnotationType::String))
                return false;
            for (std::size_t i = 0; i < values.size(); ++i)
            {
                if (a.type == AnnotationType::String)
                {
                    a.strings.push_back(values[i].text);
                }
                else if (a.type == AnnotationType::Float)
                {
                    float f = 0;
                    if (!NumberAsFloat(values[i], negatives[i], &f))
                        return false;
                    a.floats.push_back(f);
                }
                else
                {
                    std::int32_t v = 0;
                    if (!NumberAsInt(values[i], negatives[i], &v))
                        return false;
                    // Any nonzero number in a bool becomes 1, so readers can rely on 0 or 1.
                    a.ints.push_back(a.type == AnnotationType::Bool ? (v != 0 ? 1 : 0) : v);
                }
            }
            if (!Expect(";"))
                return false;
            if (FindAnnotation(*annotations, a.name) != nullptr)
                return Fail(name.place, "annotation '" + a.name + "' is given twice"), false;
            annotations->push_back(std::move(a));
        }
        return !failed_;
    }

    // A state's value: a word or a number.
    bool ReadStateValue(const StateName& state, const Token& nameToken, std::uint32_t* value)
    {
        bool negative = Accept("-");
        Token v = Next();
        if (failed_)
            return false;
        // Stays false for anything but a number or an unsigned word, so strings, punctuation and
        // "-Word" all reach the error below.
        bool ok = false;
        if (v.kind == TokenKind::Number)
        {
            // The minus came as a token of its own and is put back, because ParseStateValue gets
            // the number as text. With a sign possibly in front, 0x is searched for in the whole
            // text rather than at its start.
            std::string text = negative ? "-" + v.text : v.text;
            if (!text.empty() && (text.back() == 'f' || text.back() == 'F') &&
                text.find("0x") == std::string::npos)
                text.pop_back();
            ok = ParseStateValue(state, text, true, value);
        }
        else if (v.kind == TokenKind::Ident && !negative)
        {
            ok = ParseStateValue(state, v.text, false, value);
        }
        if (!ok)
        {
            Fail(v.place, "bad value " + Describe(v) + " for the state '" + nameToken.text + "'");
            return false;
        }
        return Expect(";");
    }

    // "<Name>" or "(Name)" in sampler_state and pass texture assignments.
    bool ReadTextureReference(std::string* name)
    {
        // The opening character decides the closing one, so "<Name)" fails. The semicolon is read
        // here as well, and callers go straight on to the next assignment.
        const char* close = Accept("<") ? ">" : nullptr;
        if (close == nullptr && Accept("("))
            close = ")";
        if (close == nullptr)
        {
            Token t = Next();
            if (!failed_)
                Fail(t.place, "expected <texture name> but found " + Describe(t));
            return false;
        }
        Token t;
        if (!ExpectIdent(&t, "a texture parameter"))
            return false;
        *name = t.text;
        return Expect(close) && Expect(";");
    }

    // ---- declarations ----
    void ParseParameter(Token t)
    {
        ParameterDescription p;
        p.place = t.place;
        // Qualifiers may come in any order. "shared" is recorded; the other three are read and
        // dropped, so they leave no trace in the description.
        for (;;)
        {
            if (t.kind == TokenKind::Ident && t.text == "shared")
                p.shared = true;
            else if (t.kind == TokenKind::Ident &&
                     (t.text == "uniform" || t.text == "static" || t.text == "const"))
                ;
            else
                break;
            t = Next();
            if (failed_)
                return;
        }
        const TypeWord* type = t.kind == TokenKind::Ident ? FindType(t.text) : nullptr;
        if (type == nullptr)
            return Fail(t.place,
                        "unexpected " + Describe(t) + " (expected a parameter, code block or technique)");
        p.type = type->type;
        p.rows = type->rows;
        p.columns = type->columns;
        Token name;
        if (!ExpectIdent(&name, "a parameter name"))
            return;
        p.name = name.text;
        // From here on, errors point at the name instead of the declaration's first word.
        p.place = name.place;
        if (Accept("["))
        {
            Token n = Next();
            std::int32_t count = 0;
            if (failed_ || n.kind != TokenKind::Number || !NumberAsInt(n, false, &count) || count < 1 ||
                count > 1024)
                return Fail(n.place, "bad array size " + Describe(n));
            if (p.type != ParameterType::Bool && p.type != ParameterType::Int &&
                p.type != ParameterType::Float)
                return Fail(n.place, "only bool, int and float parameters can be arrays");
            // "[1]" stores 1, which takes the same bytes as a single value but stays distinct from
            // the 0 that means no array.
            p.elements = static_cast<std::uint32_t>(count);
            if (!Expect("]"))
                return;
        }
        if (Accept(":"))
        {
            Token semantic;
            if (!ExpectIdent(&semantic, "a semantic"))
                return;
            p.semantic = semantic.text;
        }
        if (!ParseAnnotations(&p.annotations))
            return;
        if (Accept("="))
        {
            if (IsSamplerType(p.type))
            {
                if (!ParseSamplerState(&p))
                    return;
            }
            else if (IsTextureType(p.type))
            {
                return Fail(p.place, "texture '" + p.name + "' cannot have a value");
            }
            else if (p.type == ParameterType::String)
            {
                Token s = Next();
                if (failed_ || s.kind != TokenKind::String)
                    return Fail(s.place, "expected a string but found " + Describe(s));
                p.defaultString = s.text;
            }
            else
            {
                std::vector<Token> values;
                std::vector<bool> negatives;
                if (!ReadList(&values, &negatives, false))
                    return;
                // The count must match exactly, and a short list is not filled up: "float4 c = 1;"
                // fails because it needs 4 values, and a float3x3 needs 9 in one flat list.
                std::uint32_t words = p.ByteSize() / 4;
                if (values.size() != words)
                    return Fail(p.place, "'" + p.name + "' needs " + std::to_string(words) + " values, not " +
                                             std::to_string(values.size()));
                p.defaultValue.resize(words * 4);
                for (std::size_t i = 0; i < values.size(); ++i)
                {
                    // Each value becomes one 32-bit word in the parameter's own type: 1 is stored
                    // as 0x3F800000 in a float and as 1 in an int. memcpy carries the float's bits
                    // over without converting them.
                    std::uint32_t bits = 0;
                    if (p.type == ParameterType::Float)
                    {
                        float f = 0;
                        if (!NumberAsFloat(values[i], negatives[i], &f))
                            return;
                        std::memcpy(&bits, &f, 4);
                    }
                    else
                    {
                        std::int32_t v = 0;
                        if (!NumberAsInt(values[i], negatives[i], &v))
                            return;
                        bits = p.type == ParameterType::Bool ? (v != 0 ? 1u : 0u)
                                                             : static_cast<std::uint32_t>(v);
                    }
                    std::memcpy(&p.defaultValue[i * 4], &bits, 4);
                }
            }
        }
        if (!Expect(";"))
            return;
        // Every fault before this point returns without touching the list, so it holds finished
        // parameters alone.
        if (NameTaken(p.name))
            return Fail(p.place, "'" + p.name + "' is declared twice");
        effect_->parameters.push_back(std::move(p));
    }

    // Reads "sampler_state { ... }" and leaves the semicolon to ParseParameter. States are kept in
    // file order, repeats included, and their index stays 0.
    bool ParseSamplerState(ParameterDescription* p)
    {
        Token word;
        if (!ExpectIdent(&word, "sampler_state"))
            return false;
        if (word.text != "sampler_state")
            return Fail(word.place, "expected sampler_state but found " + Describe(word)), false;
        if (!Expect("{"))
            return false;
        while (!failed_ && !Accept("}"))
        {
            Token name;
            if (!ExpectIdent(&name, "a sampler state"))
                return false;
            if (!Expect("="))
                return false;
            // Comes before the state lookup because its value is a parameter's name. That
            // parameter may be declared further down, since Resolve looks for it at the end. If
            // Texture is set twice, the later one holds.
            if (EqualNoCase(name.text, "Texture"))
            {
                if (!ReadTextureReference(&p->samplerTexture))
                    return false;
                continue;
            }
            StateName state;
            // A known name is refused too when it belongs to render or texture stage states.
            if (!FindStateName(name.text, &state) || state.target != StateTarget::Sampler)
                return Fail(name.place, "unknown sampler state '" + name.text + "'"), false;
            StateAssignment a;
            a.state = state;
            if (!ReadStateValue(state, name, &a.value))
                return false;
            p->samplerStates.push_back(a);
        }
        return !failed_;
    }

    // Parameters and code blocks share one set of names. Techniques are outside it and are
    // compared among themselves in ParseTechnique.
    bool NameTaken(const std::string& name) const
    {
        for (const auto& p : effect_->parameters)
            if (p.name == name)
                return true;
        for (const auto& c : effect_->code)
            if (c.name == name)
                return true;
        return false;
    }

    void ParseCode(const Token& kindToken)
    {
        CodeBlock block;
        block.kind = kindToken.text == "code"     ? CodeKind::Helper
                     : kindToken.text == "vertex" ? CodeKind::Vertex
                                                  : CodeKind::Fragment;
        Token name;
        if (!ExpectIdent(&name, "a code block name"))
            return;
        block.name = name.text;
        if (Accept(":"))
        {
            Token profile;
            if (!ExpectIdent(&profile, "a shader profile"))
                return;
            block.profile = profile.text;
            block.version = ProfileVersion(profile.text, block.kind);
            if (block.version == 0)
                return Fail(profile.place, "unknown profile '" + profile.text + "' for " + kindToken.text +
                                               " '" + block.name + "'");
        }
        // Lex stops right behind a punctuation character and no token is looked ahead after this,
        // so raw reading starts directly after the brace. A Peek here would swallow the first
        // piece of GLSL.
        if (!Expect("{"))
            return;
        // The GLSL runs to the matching brace; comments may hold braces.
        block.place = Here();
        // Blanks stand in for what precedes the code on its line, so columns agree with the effect
        // file: code starting at column 21 gets 20 blanks.
        std::string text(block.place.column - 1, ' ');
        int depth = 1;
        // Copies characters without Lex, so rows starting with # stay in the text and are not
        // carried out as directives.
        for (;;)
        {
            // Tests the current source alone, so a block must close in the file it was opened in.
            // The error points at the name, since the end of the file would not tell which block
            // is open.
            if (AtEndOfSource())
                return Fail(name.place, "code block '" + block.name + "' has no closing '}'");
            char c = Ch();
            if (c == '/' && Ch(1) == '/')
            {
                while (!AtEndOfSource() && Ch() != '\n')
                {
                    text += Ch();
                    Advance();
                }
                continue;
            }
            if (c == '/' && Ch(1) == '*')
            {
                while (!AtEndOfSource() && !(Ch() == '*' && Ch(1) == '/'))
                {
                    text += Ch();
                    Advance();
                }
                continue;
            }
            // The count goes down at closing braces alone, as && tests the character first. In "{
            // a { b } }" depth runs 1, 2, 1, 0, and the last brace stays out of the text.
            if (c == '{')
                ++depth;
            else if (c == '}' && --depth == 0)
                break;
            text += c;
            Advance();
        }
        Advance(); // the closing brace
        block.text = std::move(text);
        if (NameTaken(block.name))
            return Fail(name.place, "'" + block.name + "' is declared twice");
        effect_->code.push_back(std::move(block));
    }

    void ParseTechnique(const Token& keyword)
    {
        TechniqueDescription technique;
        technique.place = keyword.place;
        // The name is optional; several techniques may go without one, as the test for repeats
        // passes over empty names.
        if (Peek().kind == TokenKind::Ident)
            technique.name = Next().text;
        if (!ParseAnnotations(&technique.annotations) || !Expect("{"))
            return;
        while (!failed_ && !Accept("}"))
        {
            Token pass;
            if (!ExpectIdent(&pass, "'pass'"))
                return;
            if (pass.text != "pass")
                return Fail(pass.place, "expected 'pass' but found " + Describe(pass));
            // Reports nothing back, so the loop's test of failed_ is what stops after a bad pass.
            ParsePass(pass, &technique);
        }
        if (failed_)
            return;
        for (const auto& t : effect_->techniques)
            if (!t.name.empty() && t.name == technique.name)
                return Fail(technique.place, "technique '" + technique.name + "' is declared twice");
        effect_->techniques.push_back(std::move(technique));
    }

    void ParsePass(const Token& keyword, TechniqueDescription* technique)
    {
        PassDescription pass;
        pass.place = keyword.place;
        if (Peek().kind == TokenKind::Ident)
            pass.name = Next().text;
        if (!ParseAnnotations(&pass.annotations) || !Expect("{"))
            return;
        while (!failed_ && !Accept("}"))
        {
            Token name;
            if (!ExpectIdent(&name, "a state"))
                return;
            // Without "[n]" the stage is 0. indexed remembers that brackets were written, because
            // a render state must refuse even "[0]".
            std::uint32_t index = 0;
            bool indexed = false;
            Token stageToken;
            if (Accept("["))
            {
                Token n = Next();
                stageToken = n;
                std::int32_t v = 0;
                // This bound holds for every kind of assignment, as the state is not looked up
                // yet. Texture stage states are checked against their own count below.
                if (failed_ || n.kind != TokenKind::Number || !NumberAsInt(n, false, &v) || v < 0 ||
                    v >= static_cast<std::int32_t>(kSamplerCount))
                    return Fail(n.place, "bad stage " + Describe(n));
                index = static_cast<std::uint32_t>(v);
                indexed = true;
                if (!Expect("]"))
                    return;
            }
            if (!Expect("="))
                return;
            if (EqualNoCase(name.text, "VertexProgram") || EqualNoCase(name.text, "FragmentProgram"))
            {
                bool vertex = EqualNoCase(name.text, "VertexProgram");
                Token program;
                if (!ExpectIdent(&program, "a program name") || !Expect(";"))
                    return;
                // Programs are looked up at once, so a block must stand before the passes that use
                // it, while textures wait for Resolve. Names are unique, so at most one block
                // matches.
                int found = -1;
                for (std::size_t i = 0; i < effect_->code.size(); ++i)
                    if (effect_->code[i].name == program.text)
                        found = static_cast<int>(i);
                CodeKind wanted = vertex ? CodeKind::Vertex : CodeKind::Fragment;
                // The test for -1 comes first and keeps it from being used as an index. A block of
                // the wrong kind, a helper included, is refused like an unknown name.
                if (found < 0 || effect_->code[static_cast<std::size_t>(found)].kind != wanted)
                    return Fail(program.place, std::string("'") + program.text + "' is not a " +
                                                   (vertex ? "vertex" : "fragment") +
                                                   " program of this effect");
                (vertex ? pass.vertexProgram : pass.fragmentProgram) = found;
                continue;
            }
            if (EqualNoCase(name.text, "Texture"))
            {
                std::string texture;
                if (!ReadTextureReference(&texture))
                    return;
                pass.textures.emplace_back(index, texture);
                continue;
            }
            StateName state;
            if (!FindStateName(name.text, &state))
                return Fail(name.place, "unknown state '" + name.text + "'");
            if (state.target == StateTarget::Render && indexed)
                return Fail(name.place, "the state '" + name.text + "' takes no stage");
            if (state.target == StateTarget::TextureStage && index >= kTextureStageCount)
                return Fail(stageToken.place,
                            "bad stage " + Describe(stageToken) + " for the state '" + name.text + "'");
            StateAssignment a;
            a.state = state;
            a.index = index;
            if (!ReadStateValue(state, name, &a.value))
                return;
            // Splits the assignments by target. Each list keeps file order, but the order between,
            // say, a render state and a sampler state is lost.
            switch (state.target)
            {
            case StateTarget::Render:
                pass.renderStates.push_back(a);
                break;
            case StateTarget::Sampler:
                pass.samplerStates.push_back(a);
                break;
            case StateTarget::TextureStage:
                pass.stageStates.push_back(a);
                break;
            }
        }
        if (failed_)
            return;
        // Finds the case where just one is missing: vertex 0 and fragment -1 compare false with
        // true and fail. With both at -1 the pass is fixed function.
        if ((pass.vertexProgram < 0) != (pass.fragmentProgram < 0))
            return Fail(pass.place, "a pass needs both a vertex and a fragment program, or neither");
        technique->passes.push_back(std::move(pass));
    }

    // Names used before they are declared are fine; they must exist once the file is read.
    void Resolve()
    {
        // The type counts as well as the name, so a sampler that reads a float parameter fails
        // just like one that reads an unknown name.
        auto findTexture = [&](const std::string& name) -> const ParameterDescription*
        {
            for (const auto& p : effect_->parameters)
                if (p.name == name && IsTextureType(p.type))
                    return &p;
            return nullptr;
        };
        // A sampler that names no texture passes.
        for (const auto& p : effect_->parameters)
            if (IsSamplerType(p.type) && !p.samplerTexture.empty() &&
                findTexture(p.samplerTexture) == nullptr)
                return Fail(p.place, "sampler '" + p.name + "' reads '" + p.samplerTexture +
                                         "', which is no texture of this effect");
        for (const auto& t : effect_->techniques)
            for (const auto& pass : t.passes)
                for (const auto& [stage, texture] : pass.textures)
                    if (findTexture(texture) == nullptr)
                        return Fail(pass.place,
                                    "pass sets '" + texture + "', which is no texture of this effect");
    }

    // Null when there is no handler. The parser owns neither this nor effect_, so both must
    // outlive Run.
    EffectInclude* include_;
    EffectDescription* effect_;
    // A stack: the front is the effect's own text, the back is the file being read. Empty until
    // Run pushes the first.
    std::vector<std::unique_ptr<Source>> sources_;
    // While this is set, Ch and Here already look behind the token, so raw reading must wait until
    // it has been taken.
    std::optional<Token> peeked_;
    // Once set it stays set.
    bool failed_ = false;
};

} // namespace

// Empties *effect first, so nothing of an earlier parse remains. After a failure it still holds
// what was read before the fault, so callers must go by the result. *errors is replaced either way
// and is empty on success.
bool ParseEffect(std::string_view text, EffectInclude* include, EffectDescription* effect,
                 std::string* errors)
{
    *effect = EffectDescription{};
    Parser parser(include, effect);
    bool ok = parser.Run(text);
    if (errors != nullptr)
        *errors = parser.errors;
    return ok;
}

namespace
{

// Copies text row by row to the end of *out and calls itself for each include. The name is empty
// for the outermost text, which gives the #line form that Directive reads as the effect itself.
bool InlineInto(std::string_view text, const std::string& name, EffectInclude* include, int depth,
                std::string* out, std::string* errors)
{
    std::size_t pos = 0;
    std::uint32_t line = 1;
    while (pos < text.size())
    {
        std::size_t end = text.find('\n', pos);
        std::string_view row =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // Steps over the newline, or to the end when there is none, which ends the loop. A final
        // newline adds no empty row.
        pos = end == std::string_view::npos ? text.size() : end + 1;
        std::size_t i = row.find_first_not_of(" \t");
        std::string included;
        // The row must start with #include after blanks. It is replaced as a whole, so text behind
        // the closing quote is dropped.
        if (i != std::string_view::npos && row.compare(i, 8, "#include") == 0)
        {
            std::size_t open = row.find('"', i + 8), close = std::string_view::npos;
            if (open != std::string_view::npos)
                close = row.find('"', open + 1);
            std::string place = (name.empty() ? "" : name) + "(" + std::to_string(line) + "," +
                                std::to_string(i + 1) + "): error: ";
            if (close == std::string_view::npos || close == open + 1)
            {
                *errors += place + "#include needs a file name in double quotes\n";
                return false;
            }
            std::string file(row.substr(open + 1, close - open - 1));
            // depth is the number of includes already open, which gives the same limit as in
            // Directive. There is no search for cycles here; a file that includes itself is
            // stopped by this limit.
            if (depth >= kMaxIncludeDepth)
            {
                *errors += place + "includes nest too deep at \"" + file + "\"\n";
                return false;
            }
            if (include == nullptr || !include->Open(file, &included))
            {
                *errors += place + "cannot open include file \"" + file + "\"\n";
                return false;
            }
            *out += "#line 1 \"" + file + "\"\n";
            if (!InlineInto(included, file, include, depth + 1, out, errors))
                return false;
            if (!out->empty() && out->back() != '\n')
                *out += '\n';
            *out += "#line " + std::to_string(line + 1) + " \"" + name + "\"\n";
        }
        else
        {
            *out += row;
            // A last row without a newline stays without one, so text that has no includes is
            // copied unchanged.
            if (end != std::string_view::npos)
                *out += '\n';
        }
        ++line;
    }
    return true;
}

} // namespace

// Clears *out but appends to *errors, so earlier messages stay. After a failure *out keeps what
// was written up to the fault.
bool InlineIncludes(std::string_view text, EffectInclude* include, std::string* out, std::string* errors)
{
    out->clear();
    // InlineInto writes its messages without a null test, so a caller who passes null gets this
    // string, thrown away on return.
    std::string ignored;
    return InlineInto(text, std::string(), include, 0, out, errors != nullptr ? errors : &ignored);
}

} // namespace plat
