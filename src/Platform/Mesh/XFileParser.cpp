/*
 * Reads a text X file into an XDocument. ParseXFile checks the 16-byte header, then a Parser
 * descends recursively through the data objects, pulling tokens from a Lexer that looks at most
 * one token ahead. An object's reader starts just after its '{' and must consume the matching '}',
 * through Leave or a NextChild that returns None, or the nesting depth and the token stream fall
 * out of step. Templates and named materials are remembered as they are met, so they must come
 * before their use. Errors travel as a thrown ParseError, and the caller's document is assigned
 * only after the whole file has been read.
 */
#include "Platform/Mesh/XFileParser.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

namespace plat::xfile
{

namespace
{

// Thrown inside the reader only; ParseXFile turns it into the error line.
struct ParseError
{
    // The complete message, already starting with its line number.
    std::string text;
};

// Brackets have kinds of their own because they occur in template bodies, which are skipped token
// by token.
enum class Tok
{
    End,
    Name,
    Number,
    String,
    Guid,
    Open,
    Close,
    Comma,
    Semicolon,
    OpenSquare,
    CloseSquare,
};

// The text is a view into the file's buffer, not a copy, so it stays valid when the lexer moves on
// but must not outlive that buffer. For strings and identifiers it excludes the quotes or angle
// brackets.
struct Token
{
    Tok kind = Tok::End;
    std::string_view text;
    std::uint32_t line = 1;
};

bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
// Digits, '-' and '.' may continue a name but not start one, so "Bip01-L.Hand" is one name while
// "-1" is a number.
bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool IsNumberStart(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// Splits the text into tokens and counts lines. Besides the usual Peek and Next it has direct
// number readers, which work at the read position itself and therefore refuse while a token is
// held back by Peek.
class Lexer
{
public:
    Lexer(const char* data, std::size_t size, std::uint32_t maxName)
        : p_(data), end_(data + size), maxName_(maxName)
    {
    }

    // The reference is to the lexer's own slot, which a later scan overwrites; copy what must last
    // beyond the next read.
    const Token& Peek()
    {
        if (!peeked_)
        {
            next_ = Scan();
            peeked_ = true;
        }
        return next_;
    }
    // Returns a copy, so the caller's token survives later peeks.
    Token Next()
    {
        Peek();
        peeked_ = false;
        return next_;
    }
    std::uint32_t Line() { return Peek().line; }

    // Skips commas and semicolons with the blanks and comments around them; one already peeked
    // counts too.
    void SkipSeparators()
    {
        // A peeked token already lies behind the read position. If it is not a separator it must
        // stay the next token, so nothing may be skipped; if it is one, it is dropped and skipping
        // goes on after it.
        if (peeked_)
        {
            if (next_.kind != Tok::Comma && next_.kind != Tok::Semicolon)
                return;
            peeked_ = false;
        }
        // Takes a run of separators of whatever length and mix, so "1;2;;" and "1,2," read alike.
        // Counts, not punctuation, decide where an array ends.
        for (;;)
        {
            SkipBlanks();
            if (p_ >= end_ || (*p_ != ',' && *p_ != ';'))
                return;
            ++p_;
        }
    }
    // When a number comes next (and nothing is peeked), its token read in place: the arrays of
    // numbers are nearly all of a model file, and they need no token kept for a later look.
    // A whole number read as it is scanned: false when the next token is not a number (or one is
    // peeked); *whole false when the number is not a plain unsigned 32-bit one.
    bool NextUnsigned(Token* t, std::uint32_t* value, bool* whole)
    {
        // Blanks are not skipped here, so the caller has to call SkipSeparators first.
        if (peeked_ || p_ >= end_ || !IsNumberStart(*p_))
            return false;
        const char* start = p_;
        std::uint64_t v = 0;
        // Stopping as soon as the value passes 32 bits keeps the 64-bit sum from overflowing,
        // however many digits follow.
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9' && v <= 0xFFFFFFFFu)
            v = v * 10 + static_cast<std::uint64_t>(*p_++ - '0');
        *whole = p_ > start && v <= 0xFFFFFFFFu;
        // Example: "12.5" stops at '.' with v = 12, and "-3" stops at once on its sign. Both are
        // scanned again from the start, so the whole text becomes one token and can be quoted or
        // rejected as a unit.
        if (p_ < end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E' || (*p_ >= '0' && *p_ <= '9') ||
                          ((*p_ == '-' || *p_ == '+') && p_ == start)))
        {
            // Not a plain whole number after all: the rest of its characters go with it.
            *whole = false;
            p_ = start;
            ScanNumberText();
        }
        *value = static_cast<std::uint32_t>(v);
        NumberFrom(start, t);
        return true;
    }
    bool NextNumber(Token* t)
    {
        if (peeked_ || p_ >= end_ || !IsNumberStart(*p_))
            return false;
        const char* start = p_;
        ScanNumberText();
        NumberFrom(start, t);
        return true;
    }
    // Characters after the read position. A peeked token is already behind it and does not count.
    std::size_t Remaining() const { return static_cast<std::size_t>(end_ - p_); }

private:
    // The number token from `start` to here.
    void NumberFrom(const char* start, Token* t) const
    {
        // Tokens built here bypass Scan, so the line and the length check have to be supplied
        // again.
        t->kind = Tok::Number;
        t->text = std::string_view(start, static_cast<std::size_t>(p_ - start));
        t->line = line_;
        CheckLength(*t);
    }

    void SkipBlanks()
    {
        for (;;)
        {
            while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || *p_ == '\n' || *p_ == '\f'))
            {
                // Line breaks are counted here alone, which is why a comment below stops in front
                // of its '\n' instead of swallowing it.
                if (*p_ == '\n')
                    ++line_;
                ++p_;
            }
            // A single '/' is not a comment; it is left for Scan, which rejects it.
            if (p_ < end_ && (*p_ == '#' || (*p_ == '/' && p_ + 1 < end_ && p_[1] == '/')))
            {
                while (p_ < end_ && *p_ != '\n')
                    ++p_;
                continue;
            }
            break;
        }
    }

    // The characters of a number from here on (the first one is already known to start one).
    void ScanNumberText()
    {
        ++p_;
        // A sign belongs to the number only right after an exponent letter, so "1e-5" is one token
        // but "1-5" is two. Malformed text such as "1.2.3" is still taken as one token and refused
        // later, at conversion.
        while (p_ < end_ && ((*p_ >= '0' && *p_ <= '9') || *p_ == '.' || *p_ == 'e' || *p_ == 'E' ||
                             ((*p_ == '-' || *p_ == '+') && (p_[-1] == 'e' || p_[-1] == 'E'))))
            ++p_;
    }

    Token Scan()
    {
        SkipBlanks();
        Token t;
        // Taken after the blanks, so it is the line the token starts on.
        t.line = line_;
        // The default token has kind End. Repeated calls at the end of the data keep returning it.
        if (p_ >= end_)
            return t;
        const char* start = p_;
        const char c = *p_;
        auto single = [&](Tok kind)
        {
            ++p_;
            t.kind = kind;
            t.text = std::string_view(start, 1);
            return t;
        };
        switch (c)
        {
        case '{':
            return single(Tok::Open);
        case '}':
            return single(Tok::Close);
        case ',':
            return single(Tok::Comma);
        case ';':
            return single(Tok::Semicolon);
        case '[':
            return single(Tok::OpenSquare);
        case ']':
            return single(Tok::CloseSquare);
        case '"':
        {
            ++p_;
            // There are no escape sequences: a backslash is an ordinary character, as Windows
            // paths in texture names need, and the next quote ends the string.
            while (p_ < end_ && *p_ != '"')
            {
                if (*p_ == '\n')
                    throw ParseError{"line " + std::to_string(line_) +
                                     ": a string runs past the end of its line"};
                ++p_;
            }
            if (p_ >= end_)
                throw ParseError{"line " + std::to_string(line_) + ": a string is not closed"};
            t.kind = Tok::String;
            t.text = std::string_view(start + 1, static_cast<std::size_t>(p_ - start - 1));
            ++p_;
            CheckLength(t);
            return t;
        }
        case '<':
        {
            ++p_;
            // The length bound keeps a stray '<' from swallowing the file up to some distant '>'.
            // Whether the text is a well-formed identifier is decided by ParseGuid.
            while (p_ < end_ && *p_ != '>' && p_ - start < 64)
                ++p_;
            if (p_ >= end_ || *p_ != '>')
                throw ParseError{"line " + std::to_string(line_) + ": an identifier in < > is not closed"};
            t.kind = Tok::Guid;
            t.text = std::string_view(start + 1, static_cast<std::size_t>(p_ - start - 1));
            ++p_;
            return t;
        }
        default:
            break;
        }
        if (IsNameStart(c))
        {
            while (p_ < end_ && IsNameChar(*p_))
                ++p_;
            t.kind = Tok::Name;
        }
        else if (IsNumberStart(c))
        {
            ScanNumberText();
            t.kind = Tok::Number;
        }
        else
        {
            // The mask gives bytes above 127 a positive value where char is signed.
            throw ParseError{"line " + std::to_string(line_) + ": unexpected character '" +
                             (c >= 32 && c < 127 ? std::string(1, c) : "\\x" + std::to_string(c & 0xFF)) +
                             "'"};
        }
        t.text = std::string_view(start, static_cast<std::size_t>(p_ - start));
        CheckLength(t);
        return t;
    }

    // Applies to numbers too, which limits how long a text the conversions and error messages
    // handle.
    void CheckLength(const Token& t) const
    {
        if (t.text.size() > maxName_)
            throw ParseError{"line " + std::to_string(t.line) + ": a name or string is longer than " +
                             std::to_string(maxName_) + " characters"};
    }

    // The read position, which is past the peeked token while one is held.
    const char* p_;
    const char* end_;
    std::uint32_t maxName_;
    // The line at the read position; a token carries its own, which may be smaller.
    std::uint32_t line_ = 1;
    Token next_;
    // True while next_ holds a token that has been scanned but not handed out.
    bool peeked_ = false;
};

// The standard templates, which need no declaration in the file.
const char* const kKnownTemplates[] = {"Header",
                                       "Vector",
                                       "Coords2d",
                                       "Matrix4x4",
                                       "ColorRGBA",
                                       "ColorRGB",
                                       "IndexedColor",
                                       "Boolean",
                                       "Boolean2d",
                                       "MaterialWrap",
                                       "TextureFilename",
                                       "Material",
                                       "MeshFace",
                                       "MeshFaceWraps",
                                       "MeshTextureCoords",
                                       "MeshMaterialList",
                                       "MeshNormals",
                                       "MeshVertexColors",
                                       "Mesh",
                                       "FrameTransformMatrix",
                                       "Frame",
                                       "FloatKeys",
                                       "TimedFloatKeys",
                                       "AnimationKey",
                                       "AnimationOptions",
                                       "Animation",
                                       "AnimationSet",
                                       "AnimTicksPerSecond",
                                       "XSkinMeshHeader",
                                       "SkinWeights",
                                       "VertexDuplicationIndices",
                                       "FVFData",
                                       "DeclData",
                                       "EffectInstance",
                                       "EffectParamFloats",
                                       "EffectParamString",
                                       "EffectParamDWord",
                                       "PatchMesh",
                                       "Patch",
                                       "PMInfo",
                                       "PMAttributeRange",
                                       "PMVSplitRecord",
                                       "CompressedAnimationSet",
                                       "AnimationKey"};

// Compares exactly, including case.
bool IsKnownTemplate(std::string_view name)
{
    for (const char* known : kKnownTemplates)
    {
        if (name == known)
            return true;
    }
    return false;
}

// Recursive descent over the data objects. The limits on depth, objects and counts are tested
// before the recursion or allocation they govern, which bounds what a broken file can cost.
class Parser
{
public:
    Parser(const char* data, std::size_t size, const XFileLimits& limits)
        : lex_(data, size, limits.maxNameLength), limits_(limits)
    {
    }

    void Document(XDocument* doc)
    {
        std::vector<XMesh> looseMeshes;
        std::vector<KeyframedAnimation> looseAnimations;
        // Each turn reads one top-level item: a stray separator, a template declaration, or a data
        // object whose type word comes first, followed by an optional name and a body.
        while (lex_.Peek().kind != Tok::End)
        {
            Token t = lex_.Next();
            if (t.kind == Tok::Semicolon || t.kind == Tok::Comma)
                continue;
            if (t.kind != Tok::Name)
                Fail(t, "a template or data object was expected");
            if (t.text == "template")
            {
                Template();
                continue;
            }
            // This view points into the file buffer, so reading further tokens does not disturb
            // it.
            const std::string_view type = t.text;
            std::string name = OptionalName();
            Enter();
            if (type == "Frame")
            {
                doc->frames.push_back(FrameObject(std::move(name)));
            }
            else if (type == "Mesh")
            {
                looseMeshes.push_back(MeshObject(std::move(name)));
            }
            else if (type == "Material")
            {
                // Kept for references from material lists further on. A later material of the same
                // name replaces this one.
                namedMaterials_[name] = MaterialObject();
            }
            else if (type == "AnimationSet")
            {
                doc->animationSets.push_back(AnimationSetObject(std::move(name)));
            }
            else if (type == "Animation")
            {
                looseAnimations.push_back(AnimationObject());
            }
            else if (type == "AnimTicksPerSecond")
            {
                const std::uint32_t ticks = Unsigned();
                if (ticks == 0)
                    Fail(lex_.Peek(), "AnimTicksPerSecond is 0");
                doc->ticksPerSecond = ticks;
                // Sets read from here on start with this rate; the earlier ones are put right at
                // the end.
                ticksPerSecond_ = ticks;
                Leave();
            }
            else
            {
                if (auto data = UserObject(type, std::move(name)))
                    doc->userData.push_back(std::move(*data));
            }
        }
        // Meshes outside a frame each get an unnamed frame of their own, added after the file's
        // frames, so users of the document have only frames to walk.
        for (XMesh& mesh : looseMeshes)
        {
            XFrame frame;
            frame.meshes.push_back(std::move(mesh));
            doc->frames.push_back(std::move(frame));
        }
        // Animations outside a set are gathered into one unnamed set.
        if (!looseAnimations.empty())
            doc->animationSets.emplace_back(std::string(), doc->ticksPerSecond, std::move(looseAnimations));
        // A set read before AnimTicksPerSecond carries the default; the file's rate holds for all.
        std::vector<KeyframedAnimationSet> sets;
        // Sets are rebuilt rather than altered. If one is read first and AnimTicksPerSecond says
        // 30 afterwards, its copy is created with 30.
        for (const KeyframedAnimationSet& set : doc->animationSets)
        {
            std::vector<KeyframedAnimation> animations;
            for (std::uint32_t i = 0; i < set.GetNumAnimations(); ++i)
                animations.push_back(*set.GetAnimation(i));
            sets.emplace_back(set.GetName() ? set.GetName() : "", doc->ticksPerSecond, std::move(animations));
        }
        doc->animationSets = std::move(sets);
    }

private:
    // The line named is that of the token passed in. A caller that has already consumed the bad
    // value passes the token following it.
    [[noreturn]] void Fail(const Token& at, const std::string& what)
    {
        throw ParseError{"line " + std::to_string(at.line) + ": " + what};
    }

    void Expect(Tok kind, const char* what)
    {
        Token t = lex_.Next();
        if (t.kind != kind)
            Fail(t, std::string(what) + " was expected");
    }

    // Only the name and identifier are kept. The member list is not interpreted, because the
    // layouts the reader understands are built into its own functions.
    void Template()
    {
        Token name = lex_.Next();
        if (name.kind != Tok::Name)
            Fail(name, "a template name was expected");
        Expect(Tok::Open, "'{'");
        Token guid = lex_.Next();
        Guid id;
        if (guid.kind != Tok::Guid || !ParseGuid(guid.text, &id))
            Fail(guid, "template " + std::string(name.text) + " has no valid identifier");
        // Declaring a name again replaces its identifier.
        declared_[std::string(name.text)] = id;
        // The opening brace has been consumed, hence one level.
        SkipBody(1);
    }

    // Skips to the '}' that closes a body already opened `depth` levels deep.
    void SkipBody(std::uint32_t depth)
    {
        // Works on tokens, so a brace inside a string or comment does not count. It loops instead
        // of recursing, but the skipped text must still be valid token by token.
        while (depth > 0)
        {
            Token t = lex_.Next();
            if (t.kind == Tok::End)
                Fail(t, "the file ends inside a '{'");
            if (t.kind == Tok::Open)
            {
                if (++depth + depth_ > limits_.maxDepth)
                    Fail(t, "data objects are nested deeper than " + std::to_string(limits_.maxDepth));
            }
            else if (t.kind == Tok::Close)
            {
                --depth;
            }
        }
    }

    // Peeking leaves the '{' of an unnamed object in place for Enter.
    std::string OptionalName()
    {
        std::string name;
        if (lex_.Peek().kind == Tok::Name)
            name = std::string(lex_.Next().text);
        return name;
    }

    // The '{' of a data object, with its optional instance identifier.
    void Enter()
    {
        Expect(Tok::Open, "'{'");
        // Nested frames recurse once per level, so this limit also bounds the use of the call
        // stack. The count is undone by Leave or by NextChild when it meets the closing brace.
        if (++depth_ > limits_.maxDepth)
            Fail(lex_.Peek(), "data objects are nested deeper than " + std::to_string(limits_.maxDepth));
        // Counts objects over the whole file and is not lowered when one closes.
        if (++objects_ > limits_.maxObjects)
            Fail(lex_.Peek(),
                 "the file holds more than " + std::to_string(limits_.maxObjects) + " data objects");
        if (lex_.Peek().kind == Tok::Guid)
            lex_.Next();
    }

    // Skips what is left of the current object's members, then its children too.
    void Leave()
    {
        // Tolerates additional members and children after the ones a reader took, and consumes the
        // object's '}'. It must not be combined with a NextChild loop that has already reached the
        // close, or the parent's brace would be taken as well.
        SkipSeparators();
        SkipBody(1);
        --depth_;
    }

    void SkipSeparators() { lex_.SkipSeparators(); }

    Token NumberToken()
    {
        SkipSeparators();
        Token t;
        // The direct read fails when a token is peeked or something other than a number follows;
        // Next covers both, and the caller checks the kind.
        if (!lex_.NextNumber(&t))
            t = lex_.Next();
        return t;
    }

    float Float()
    {
        Token t = NumberToken();
        if (t.kind != Tok::Number)
            Fail(t, "a number was expected");
        const char* first = t.text.data();
        const char* last = first + t.text.size();
        // from_chars accepts a leading '-' but not a '+'.
        if (*first == '+')
            ++first;
        float value = 0.0f;
        // Independent of the locale, so '.' is the decimal point on every system. A value such as
        // 1e50 does not fit a float and is reported as out of range.
        auto [ptr, ec] = std::from_chars(first, last, value);
        if (ec == std::errc::result_out_of_range)
            Fail(t, "number out of range");
        // Requiring the conversion to reach the end rejects "1.2.3", which would otherwise pass as
        // 1.2.
        if (ec != std::errc() || ptr != last || !std::isfinite(value))
            Fail(t, "'" + std::string(t.text) + "' is not a number");
        return value;
    }

    std::uint32_t Unsigned()
    {
        SkipSeparators();
        Token t;
        std::uint32_t value = 0;
        bool whole = false;
        if (!lex_.NextUnsigned(&t, &value, &whole))
        {
            // A token already looked at (a count whose line was taken first).
            t = lex_.Next();
            // from_chars for an unsigned type refuses a sign and reports overflow, so this path
            // accepts the same numbers as the direct one.
            auto [ptr, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), value);
            whole = t.kind == Tok::Number && ec == std::errc() && ptr == t.text.data() + t.text.size();
        }
        if (!whole)
            Fail(t, "a whole number was expected");
        return value;
    }

    // A count of array elements: within the limit, and not more than the rest of the file could
    // hold (every element takes at least two characters), so no broken count reserves memory.
    std::uint32_t Count(std::uint32_t minimumCharsEach = 2)
    {
        const Token& at = lex_.Peek();
        // Copied at once, because the reference points at the lexer's slot and reading the number
        // moves on. The peek also sends Unsigned down its slower path.
        const std::uint32_t line = at.line;
        const std::uint32_t n = Unsigned();
        if (n > limits_.maxCount)
            throw ParseError{"line " + std::to_string(line) + ": a count of " + std::to_string(n) +
                             " is above the limit of " + std::to_string(limits_.maxCount)};
        // The one extra character allows for a last element without a separator. A count of 1000
        // vertices at 6 characters each needs at least 5999 characters left.
        if (std::size_t(n) * minimumCharsEach > lex_.Remaining() + 1)
            throw ParseError{"line " + std::to_string(line) + ": a count of " + std::to_string(n) +
                             " is more than the rest of the file holds"};
        return n;
    }

    std::string String()
    {
        SkipSeparators();
        Token t = lex_.Next();
        if (t.kind != Tok::String)
            Fail(t, "a string was expected");
        return std::string(t.text);
    }

    Vec3 Vector()
    {
        Vec3 v;
        v.x = Float();
        v.y = Float();
        v.z = Float();
        return v;
    }

    Matrix MatrixValue()
    {
        Matrix m;
        // Sixteen numbers, row by row; the translation is in the fourth row.
        for (auto& row : m.m)
        {
            for (float& value : row)
                value = Float();
        }
        return m;
    }

    ColorValue Color(bool alpha)
    {
        ColorValue c;
        c.r = Float();
        c.g = Float();
        c.b = Float();
        // Three-part colours are made opaque.
        c.a = alpha ? Float() : 1.0f;
        return c;
    }

    // What may follow the members: a child object (its type), a reference ('{' name '}'), or
    // the close of the object (false).
    enum class Child
    {
        None,
        Object,
        Reference,
    };
    // Drives the child loops. After Object the child's '{' has been consumed and its reader has to
    // finish it; after None this object's own '}' is gone and its depth released. Both outputs are
    // refilled for each object, so callers may move the name away between turns.
    Child NextChild(std::string_view* type, std::string* name)
    {
        SkipSeparators();
        Token t = lex_.Next();
        if (t.kind == Tok::Close)
        {
            --depth_;
            return Child::None;
        }
        // A brace without a type word before it is a reference. It does not count as a nested
        // object.
        if (t.kind == Tok::Open)
        {
            Token ref = lex_.Next();
            // A reference by identifier alone yields no name; one by name may carry an identifier
            // as well, which is ignored.
            if (ref.kind == Tok::Guid)
            {
                *name = std::string();
            }
            else
            {
                if (ref.kind != Tok::Name)
                    Fail(ref, "a reference names an object");
                *name = std::string(ref.text);
                if (lex_.Peek().kind == Tok::Guid)
                    lex_.Next();
            }
            Expect(Tok::Close, "'}' closing a reference");
            return Child::Reference;
        }
        if (t.kind == Tok::End)
            Fail(t, "the file ends inside a '{'");
        if (t.kind != Tok::Name)
            Fail(t, "a data object or '}' was expected");
        *type = t.text;
        *name = OptionalName();
        Enter();
        return Child::Object;
    }

    // A data object of a template the reader does not interpret; its body is skipped. Declared
    // ones reach the user-data callbacks; undeclared ones make the file unreadable.
    std::optional<XFileData> UserObject(std::string_view type, std::string name)
    {
        // Looked up before the built-in list, so a standard template that the file declares
        // itself, such as VertexDuplicationIndices, is reported as user data, while an undeclared
        // one is silently skipped.
        auto declared = declared_.find(std::string(type));
        if (declared == declared_.end())
        {
            if (!IsKnownTemplate(type))
                Fail(lex_.Peek(), "template " + std::string(type) + " is not declared");
            Leave();
            return std::nullopt;
        }
        // Identifier, type and name are recorded, but not the members.
        XFileData data{declared->second, std::string(type), std::move(name)};
        Leave();
        return data;
    }

    void SkipChild(std::string_view type, std::string name, std::vector<XFileData>* userData)
    {
        // The check for undeclared templates applies even where the caller passes null and the
        // data is dropped.
        if (auto data = UserObject(type, std::move(name)))
        {
            if (userData != nullptr)
                userData->push_back(std::move(*data));
        }
    }

    // Calls itself for child frames, so a whole subtree is returned by value.
    XFrame FrameObject(std::string name)
    {
        XFrame frame;
        frame.name = std::move(name);
        std::string_view type;
        std::string childName;
        for (Child c; (c = NextChild(&type, &childName)) != Child::None;)
        {
            // References among a frame's children are ignored.
            if (c == Child::Reference)
                continue;
            if (type == "FrameTransformMatrix")
            {
                frame.transformation = MatrixValue();
                Leave();
            }
            else if (type == "Frame")
            {
                frame.children.push_back(FrameObject(std::move(childName)));
            }
            else if (type == "Mesh")
            {
                frame.meshes.push_back(MeshObject(std::move(childName)));
            }
            else
            {
                SkipChild(type, std::move(childName), &frame.userData);
            }
        }
        return frame;
    }

    XMesh MeshObject(std::string name)
    {
        XMesh mesh;
        mesh.name = std::move(name);
        // Six characters is the least a vertex can take: three one-digit numbers with a separator
        // each. The minimums passed for other arrays are lower bounds of the same kind.
        const std::uint32_t vertexCount = Count(6);
        mesh.positions.resize(vertexCount);
        for (Vec3& p : mesh.positions)
            p = Vector();
        // Positions and faces come first in the body, before any child, so the children below can
        // be checked against both.
        mesh.polygons = Polygons(vertexCount);
        std::string_view type;
        std::string childName;
        for (Child c; (c = NextChild(&type, &childName)) != Child::None;)
        {
            if (c == Child::Reference)
                Fail(lex_.Peek(), "a mesh cannot refer to another object");
            if (type == "MeshNormals")
            {
                const std::uint32_t count = Count(6);
                mesh.normals.resize(count);
                for (Vec3& n : mesh.normals)
                    n = Vector();
                // Normals have a face list of their own, indexing the normals instead of the
                // positions, so one vertex can have different normals in different faces.
                mesh.polygonNormals = Polygons(count);
                if (mesh.polygonNormals.size() != mesh.polygons.size())
                    Fail(lex_.Peek(), "MeshNormals has another face count than its mesh");
                // Equal corner counts let later code walk both lists in step, corner by corner.
                for (std::size_t f = 0; f < mesh.polygons.size(); ++f)
                {
                    if (mesh.polygonNormals[f].size() != mesh.polygons[f].size())
                        Fail(lex_.Peek(),
                             "a face of MeshNormals has another corner count than its mesh's face");
                }
                Leave();
            }
            else if (type == "MeshTextureCoords")
            {
                const std::uint32_t count = Count(4);
                if (count != vertexCount)
                    Fail(lex_.Peek(), "MeshTextureCoords has another count than the mesh's vertices");
                mesh.texCoords.resize(count);
                for (Vec2& t : mesh.texCoords)
                {
                    t.x = Float();
                    t.y = Float();
                }
                Leave();
            }
            else if (type == "MeshVertexColors")
            {
                const std::uint32_t count = Count(10);
                // Colours are sparse and carry a vertex index. Vertices that are not named stay
                // opaque white, and a vertex named twice keeps the last colour.
                mesh.colors.assign(vertexCount, 0xFFFFFFFFu);
                mesh.hasColors = true;
                for (std::uint32_t i = 0; i < count; ++i)
                {
                    const std::uint32_t index = Unsigned();
                    if (index >= vertexCount)
                        Fail(lex_.Peek(), "a vertex colour names vertex " + std::to_string(index) + " of " +
                                              std::to_string(vertexCount));
                    const ColorValue c = Color(true);
                    auto byte = [](float v) {
                        return static_cast<std::uint32_t>(
                            std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255.0f));
                    };
                    // Packed as ARGB although the file gives red first. Red 1, green 0.5, blue 0,
                    // alpha 1 become 255, 128, 0 and 255, that is 0xFFFF8000.
                    mesh.colors[index] = byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
                }
                Leave();
            }
            else if (type == "MeshMaterialList")
            {
                MaterialList(&mesh);
            }
            else if (type == "XSkinMeshHeader")
            {
                // Nothing of this header is kept, since the bones are taken from the SkinWeights
                // objects themselves.
                Leave();
            }
            else if (type == "SkinWeights")
            {
                // One bone per object, in the order name, count, that many vertex indices, the
                // same number of weights, and the offset matrix.
                SkinInfo::Bone bone;
                bone.name = String();
                const std::uint32_t count = Count(4);
                bone.vertices.resize(count);
                for (std::uint32_t& v : bone.vertices)
                {
                    v = Unsigned();
                    if (v >= vertexCount)
                        Fail(lex_.Peek(), "a skin weight names vertex " + std::to_string(v) + " of " +
                                              std::to_string(vertexCount));
                }
                bone.weights.resize(count);
                for (float& w : bone.weights)
                    w = Float();
                bone.offset = MatrixValue();
                // The object count alone would allow far more bones than this, so they are limited
                // per mesh.
                if (mesh.bones.size() >= kMaxBones)
                    Fail(lex_.Peek(), "a mesh has more than " + std::to_string(kMaxBones) + " bones");
                mesh.bones.push_back(std::move(bone));
                Leave();
            }
            else
            {
                SkipChild(type, std::move(childName), &mesh.userData);
            }
        }
        return mesh;
    }

    // Reads a face list such as "1;3;0,1,2;;", one triangle. The limit is the number of vertices
    // or normals that the indices may refer to.
    std::vector<std::vector<std::uint32_t>> Polygons(std::uint32_t indexLimit)
    {
        const std::uint32_t count = Count(6);
        std::vector<std::vector<std::uint32_t>> polygons(count);
        for (std::vector<std::uint32_t>& polygon : polygons)
        {
            const Token& at = lex_.Peek();
            // Saved before reading on, so that errors in a long face list name the line where the
            // face begins.
            const std::uint32_t line = at.line;
            const std::uint32_t corners = Unsigned();
            // Tested before the resize, because a corner count does not pass through Count and its
            // check against the rest of the file.
            if (corners < 3 || corners > limits_.maxPolygonCorners)
                throw ParseError{"line " + std::to_string(line) + ": a face has " + std::to_string(corners) +
                                 " corners"};
            polygon.resize(corners);
            for (std::uint32_t& index : polygon)
            {
                index = Unsigned();
                if (index >= indexLimit)
                    throw ParseError{"line " + std::to_string(line) + ": a face names vertex " +
                                     std::to_string(index) + " of " + std::to_string(indexLimit)};
            }
        }
        return polygons;
    }

    // Reads the material index of each face, then the materials themselves, which follow as inline
    // objects or as references to named ones. The order of the children defines the index.
    void MaterialList(XMesh* mesh)
    {
        const std::uint32_t materialCount = Count(1);
        const std::uint32_t faceCount = Count(2);
        if (faceCount > mesh->polygons.size())
            Fail(lex_.Peek(), "MeshMaterialList names more faces than its mesh has");
        // With no index given there is no last one to repeat for the remaining faces.
        if (faceCount == 0 && !mesh->polygons.empty() && materialCount > 0)
            Fail(lex_.Peek(), "MeshMaterialList gives no face its material");
        // Without listed faces the entries stay 0.
        mesh->polygonMaterials.resize(mesh->polygons.size());
        for (std::uint32_t f = 0; f < faceCount; ++f)
        {
            const std::uint32_t m = Unsigned();
            if (m >= materialCount)
                Fail(lex_.Peek(),
                     "a face has material " + std::to_string(m) + " of " + std::to_string(materialCount));
            // Example: 5 faces with the two indices 0 and 1 end up as 0, 1, 1, 1, 1.
            mesh->polygonMaterials[f] = m;
        }
        // Faces the list leaves out keep the last one's material.
        for (std::size_t f = faceCount; f < mesh->polygons.size() && faceCount > 0; ++f)
            mesh->polygonMaterials[f] = mesh->polygonMaterials[faceCount - 1];
        std::string_view type;
        std::string name;
        for (Child c; (c = NextChild(&type, &name)) != Child::None;)
        {
            if (c == Child::Reference)
            {
                auto found = namedMaterials_.find(name);
                if (found == namedMaterials_.end())
                    Fail(lex_.Peek(), "material " + name + " is not defined");
                // A copy, so meshes naming the same material each own theirs.
                mesh->materials.push_back(found->second);
            }
            else if (type == "Material")
            {
                ExtendedMaterial m = MaterialObject();
                // A named material defined inside one mesh can be referred to by later lists.
                if (!name.empty())
                    namedMaterials_[name] = m;
                mesh->materials.push_back(std::move(m));
            }
            else
            {
                SkipChild(type, std::move(name), nullptr);
            }
            // Tested in the loop, so a surplus is reported at the material that causes it.
            if (mesh->materials.size() > materialCount)
                Fail(lex_.Peek(), "MeshMaterialList holds more materials than it says");
        }
        // Too few would leave face indices, checked only against the stated count, pointing past
        // the end.
        if (mesh->materials.size() < materialCount)
            Fail(lex_.Peek(), "MeshMaterialList holds " + std::to_string(mesh->materials.size()) +
                                  " of its " + std::to_string(materialCount) + " materials");
    }

    // The members have a fixed order: diffuse with alpha, power, then specular and emissive
    // without alpha.
    ExtendedMaterial MaterialObject()
    {
        ExtendedMaterial m;
        m.material.diffuse = Color(true);
        m.material.power = Float();
        m.material.specular = Color(false);
        m.material.emissive = Color(false);
        std::string_view type;
        std::string name;
        for (Child c; (c = NextChild(&type, &name)) != Child::None;)
        {
            if (c == Child::Reference)
                continue;
            // Both spellings are accepted. If several are present, the last file name is kept.
            if (type == "TextureFilename" || type == "TextureFileName")
            {
                m.textureFilename = String();
                Leave();
            }
            else
            {
                SkipChild(type, std::move(name), nullptr);
            }
        }
        return m;
    }

    KeyframedAnimationSet AnimationSetObject(std::string name)
    {
        std::vector<KeyframedAnimation> animations;
        std::string_view type;
        std::string childName;
        for (Child c; (c = NextChild(&type, &childName)) != Child::None;)
        {
            if (c == Child::Reference)
                continue;
            if (type == "Animation")
                animations.push_back(AnimationObject());
            else
                SkipChild(type, std::move(childName), nullptr);
        }
        // The rate is provisional: it is the default until AnimTicksPerSecond has been read, and
        // Document rebuilds the set with the final one.
        return KeyframedAnimationSet(std::move(name), ticksPerSecond_, std::move(animations));
    }

    KeyframedAnimation AnimationObject()
    {
        KeyframedAnimation animation;
        std::string_view type;
        std::string name;
        for (Child c; (c = NextChild(&type, &name)) != Child::None;)
        {
            // The reference names the frame that this animation moves. It is stored as text and
            // not checked, so the frame may be defined later.
            if (c == Child::Reference)
                animation.frameName = name;
            else if (type == "AnimationKey")
                AnimationKey(&animation);
            else
                SkipChild(type, std::move(name), nullptr);
        }
        return animation;
    }

    void AnimationKey(KeyframedAnimation* animation)
    {
        // A copy, not a reference, because the error below is raised after further tokens have
        // been read.
        const Token at = lex_.Peek();
        const std::uint32_t keyType = Unsigned();
        const std::uint32_t count = Count(4);
        // Values per key, indexed by key type: four for a rotation, three for a scale or a
        // translation, sixteen for a matrix.
        static constexpr std::uint32_t kValues[] = {4, 3, 3, 16, 16};
        // Has to precede the loop, where the type is used as an index into that table.
        if (keyType > 4)
            Fail(at, "AnimationKey of unknown type " + std::to_string(keyType));
        for (std::uint32_t k = 0; k < count; ++k)
        {
            const float time = static_cast<float>(Unsigned());
            const std::uint32_t values = Unsigned();
            // The stated number must agree with the type; otherwise the next key would start in
            // the middle of this one's values.
            if (values != kValues[keyType])
                Fail(lex_.Peek(), "a key of type " + std::to_string(keyType) + " has " +
                                      std::to_string(values) + " values");
            switch (keyType)
            {
            case 0:
            {
                // The file puts w first, whereas the key stores it by name. The rotation is kept
                // as written, without conjugation.
                QuaternionKey key{time, {}};
                key.value.w = Float();
                key.value.x = Float();
                key.value.y = Float();
                key.value.z = Float();
                animation->rotationKeys.push_back(key);
                break;
            }
            case 1:
                animation->scaleKeys.push_back({time, Vector()});
                break;
            case 2:
                animation->translationKeys.push_back({time, Vector()});
                break;
            // Types 3 and 4 are both read as a full matrix.
            default:
                MatrixKey(time, MatrixValue(), animation);
                break;
            }
        }
        Leave();
    }

    // A matrix key becomes a key of each kind: M = scale * rotation * translation.
    static void MatrixKey(float time, const Matrix& m, KeyframedAnimation* animation)
    {
        Vec3 rows[3];
        Vec3 scale;
        for (int r = 0; r < 3; ++r)
            rows[r] = {m.m[r][0], m.m[r][1], m.m[r][2]};
        // With row vectors, scaling multiplies whole rows of the rotation, so the length of a row
        // is the scale of that axis.
        scale = {Length(rows[0]), Length(rows[1]), Length(rows[2])};
        // A negative determinant means a mirrored matrix, which no quaternion can express, so the
        // reflection goes into the x scale. For the diagonal -2, 3, 4 the lengths are 2, 3, 4; x
        // becomes -2 and dividing row 0 by it leaves the identity rotation.
        if (Dot(Cross(rows[0], rows[1]), rows[2]) < 0.0f)
            scale.x = -scale.x;
        const float s[3] = {scale.x, scale.y, scale.z};
        float r[3][3];
        for (int i = 0; i < 3; ++i)
        {
            // An axis scaled to nothing has no direction left; its row becomes zero instead of
            // being divided by 0.
            const Vec3 row = s[i] != 0.0f ? rows[i] * (1.0f / s[i]) : Vec3{};
            r[i][0] = row.x;
            r[i][1] = row.y;
            r[i][2] = row.z;
        }
        // The rotation's quaternion (for row vectors), then its conjugate, as files write rotations.
        Quaternion q;
        const float trace = r[0][0] + r[1][1] + r[2][2];
        // The four cases divide by a component that is not close to zero. Here w4 is 4w and
        // greater than 2: a quarter turn about z with rows (0, 1, 0), (-1, 0, 0), (0, 0, 1) has
        // trace 1, so w4 is about 2.83 and z and w are both about 0.71.
        if (trace > 0.0f)
        {
            const float w4 = std::sqrt(trace + 1.0f) * 2.0f;
            q = {(r[1][2] - r[2][1]) / w4, (r[2][0] - r[0][2]) / w4, (r[0][1] - r[1][0]) / w4, w4 / 4.0f};
        }
        else if (r[0][0] > r[1][1] && r[0][0] > r[2][2])
        {
            // Near a half turn w approaches 0, so the largest diagonal element selects the
            // divisor. Half a turn about x has the diagonal 1, -1, -1, which gives x4 = 4 and x =
            // 1.
            const float x4 = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2.0f;
            q = {x4 / 4.0f, (r[0][1] + r[1][0]) / x4, (r[0][2] + r[2][0]) / x4, (r[1][2] - r[2][1]) / x4};
        }
        else if (r[1][1] > r[2][2])
        {
            const float y4 = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2.0f;
            q = {(r[0][1] + r[1][0]) / y4, y4 / 4.0f, (r[1][2] + r[2][1]) / y4, (r[2][0] - r[0][2]) / y4};
        }
        else
        {
            const float z4 = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2.0f;
            q = {(r[0][2] + r[2][0]) / z4, (r[1][2] + r[2][1]) / z4, z4 / 4.0f, (r[0][1] - r[1][0]) / z4};
        }
        // Removes rounding error left by the divisions above.
        q = Normalize(q);
        animation->scaleKeys.push_back({time, scale});
        // Negating x, y and z gives the conjugate, so these keys follow the same convention as the
        // rotation keys read directly from a file.
        animation->rotationKeys.push_back({time, {-q.x, -q.y, -q.z, q.w}});
        animation->translationKeys.push_back({time, {m.m[3][0], m.m[3][1], m.m[3][2]}});
    }

    Lexer lex_;
    // Held by reference, so the limits must outlive the parser.
    const XFileLimits& limits_;
    // Objects open at this moment; back to 0 between top-level objects.
    std::uint32_t depth_ = 0;
    std::uint32_t objects_ = 0;
    // The rate given to sets while reading, until the file states its own.
    double ticksPerSecond_ = kDefaultTicksPerSecond;
    // Templates this file has declared, by name.
    std::map<std::string, Guid> declared_;
    // Materials that references can find, by name; filled in file order, so a reference ahead of
    // its definition fails.
    std::map<std::string, ExtendedMaterial> namedMaterials_;
};

} // namespace

// Returns true and fills the document, or returns false with the reason in error, which may be
// null. On failure the caller's document is left as it was, and on success the error text is not
// touched.
bool ParseXFile(const char* data, std::size_t size, const XFileLimits& limits, XDocument* out,
                std::string* error)
{
    auto fail = [&](std::string text)
    {
        if (error != nullptr)
            *error = std::move(text);
        return false;
    };
    if (size > limits.maxFileBytes)
        return fail("the file is larger than " + std::to_string(limits.maxFileBytes) + " bytes");
    // The size test comes first because the comparison and the header fields below read the first
    // 16 bytes.
    if (size < 16 || std::memcmp(data, "xof ", 4) != 0)
        return fail("not an X file (no \"xof \" header)");
    // The header consists of four-character fields, as in "xof 0303txt 0032": magic, version,
    // format and float size.
    const std::string_view version(data + 4, 4);
    const std::string_view format(data + 8, 4);
    const std::string_view floatSize(data + 12, 4);
    if (version != "0302" && version != "0303")
        return fail("X file version " + std::string(version) + " is not read (0302 and 0303 are)");
    if (format == "bin ")
        return fail("binary X files are not read; save the model as a text X file");
    if (format == "tzip" || format == "bzip")
        return fail("compressed X files are not read; save the model as an uncompressed text X file");
    if (format != "txt ")
        return fail("unknown X file format \"" + std::string(format) + "\"");
    // Both sizes are accepted because numbers written as text are converted to float either way.
    if (floatSize != "0032" && floatSize != "0064")
        return fail("unknown X file float size \"" + std::string(floatSize) + "\"");
    try
    {
        XDocument doc;
        // The accepted header contains no line break, so the lexer's count starting at 1 matches
        // the lines of the file.
        Parser parser(data + 16, size - 16, limits);
        parser.Document(&doc);
        *out = std::move(doc);
        return true;
    }
    catch (const ParseError& e)
    {
        return fail(e.text);
    }
    catch (const std::bad_alloc&)
    {
        // The limits do not rule out running short of memory, so that too is reported as an
        // ordinary failure.
        return fail("out of memory");
    }
}

} // namespace plat::xfile
