#include "Platform/System/Profile.h"

#include "Platform/System/File.h"
#include "Platform/System/Path.h"
#include "Platform/System/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>

namespace plat
{
namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

enum class LineKind
{
    Other,
    Section,
    Key,
};

struct ParsedLine
{
    LineKind kind = LineKind::Other;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // key value, trimmed
};

// `line` without its line break.
ParsedLine ParseLine(std::string_view line)
{
    ParsedLine out;
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';')
        return out;
    if (t.front() == '[')
    {
        std::string_view inner = t.substr(1);
        const std::size_t close = inner.find(']');
        if (close != std::string_view::npos)
            inner = inner.substr(0, close);
        out.kind = LineKind::Section;
        out.name = Trim(inner);
        return out;
    }
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return out;
    out.kind = LineKind::Key;
    out.name = Trim(t.substr(0, eq));
    out.value = Trim(t.substr(eq + 1));
    return out;
}

// The line's content: its break ("\n" or "\r\n") and a lone '\r' before the end of the file left out.
std::string_view Content(std::string_view line)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

std::string_view Unquoted(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

int ParseProfileInt(std::string_view value)
{
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        negative = value[i++] == '-';
    std::uint32_t result = 0;
    if (i + 1 < value.size() && value[i] == '0' && (value[i + 1] == 'x' || value[i + 1] == 'X'))
    {
        for (i += 2; i < value.size(); ++i)
        {
            const char c = LowerAscii(value[i]);
            std::uint32_t digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            else
                break;
            result = result * 16u + digit;
        }
    }
    else
    {
        for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
            result = result * 10u + static_cast<std::uint32_t>(value[i] - '0');
    }
    if (negative)
        result = 0u - result;
    return static_cast<int>(result);
}

// Names or values that would read back as other lines.
bool CorruptsFile(std::string_view section, std::string_view key, std::string_view value)
{
    auto hasBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
    return Trim(section).empty() || Trim(key).empty() || hasBreak(section) || hasBreak(key) ||
           hasBreak(value) || key.find('=') != std::string_view::npos ||
           section.find(']') != std::string_view::npos || Trim(key).front() == '[' ||
           Trim(key).front() == ';';
}

std::size_t HashNoCase(std::string_view s)
{
    std::size_t h = 1469598103934665603ull;
    for (char c : s)
        h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
    return h;
}

struct NameHash
{
    std::size_t operator()(std::string_view s) const { return HashNoCase(s); }
};

struct NameEqual
{
    bool operator()(std::string_view a, std::string_view b) const { return EqualNoCase(a, b); }
};

struct KeyName
{
    std::uint32_t section;
    std::string_view name;
};

struct KeyHash
{
    std::size_t operator()(const KeyName& k) const
    {
        return HashNoCase(k.name) ^ (k.section * 0x9E3779B97F4A7C15ull);
    }
};

struct KeyEqual
{
    bool operator()(const KeyName& a, const KeyName& b) const
    {
        return a.section == b.section && EqualNoCase(a.name, b.name);
    }
};

constexpr std::size_t kAdded = static_cast<std::size_t>(-1);
constexpr char kLf[] = "\n";
constexpr char kCrLf[] = "\r\n";

} // namespace

// The file as read, and what the writes made of it. Only what a lookup can reach is indexed:
// the first section of each name and the first key of each name in it (later ones are shadowed),
// so blank lines, comments and shadowed lines cost one pass over the text and no memory.
struct Profile::Index
{
    struct Line
    {
        std::size_t begin = kAdded; // the line's content in `text`; kAdded for lines written here
        std::size_t end = 0;
        std::size_t valueBegin = 0; // the value as read, in `text`
        std::size_t valueSize = 0;
        bool written = false;
        std::string content;       // once written: "key=value"
        const char* eol = nullptr; // the break an added line was written with
    };

    struct Section
    {
        std::size_t insertAt = kAdded; // keys added to it go here: after its last non-blank line
        std::string header;            // for sections added here: "[name]"
        const char* eol = nullptr;
        std::vector<std::uint32_t> added; // lines added to it, in order
    };

    std::string text;
    bool unreadable = false;
    bool changed = false;
    // Every new line takes the break of the file's first line. A file of one line ending in a
    // lone '\r' gets "\r\n" there from the first write on, so its later lines take "\r\n".
    const char* eol = kLf;
    const char* firstEol = kLf;
    bool crLfAfterFirstWrite = false;
    // A last line without its '\n' gets one when the first line goes after it. When that break is
    // "\r\n" and the line ends in a lone '\r', the '\r' joins the line's content from then on, so a
    // later write of its key replaces it too.
    bool pastEnd = false;
    std::uint32_t lastKeyLine = static_cast<std::uint32_t>(-1);

    std::vector<Line> lines;
    std::vector<Section> sections; // as read in file order, then those added here
    std::unordered_map<std::string_view, std::uint32_t, NameHash, NameEqual> sectionIds;
    std::unordered_map<KeyName, std::uint32_t, KeyHash, KeyEqual> keyIds;
    std::deque<std::string> names; // the texts the names of added lines and sections point into

    void Parse();
    void GoPastEnd();
    const Line* Find(std::string_view section, std::string_view key) const;
    std::string_view ValueOf(const Line& line) const;
    void AddLine(std::uint32_t section, std::string content);
    void Write(std::string_view section, std::string_view key, std::string_view value);
    std::string Render() const;
};

void Profile::Index::Parse()
{
    lines.clear();
    sections.clear();
    sectionIds.clear();
    keyIds.clear();
    names.clear();

    const std::size_t firstBreak = text.find('\n');
    eol = firstBreak != std::string::npos && firstBreak > 0 && text[firstBreak - 1] == '\r' ? kCrLf : kLf;
    firstEol = eol;
    crLfAfterFirstWrite = firstBreak == std::string::npos && !text.empty() && text.back() == '\r';
    pastEnd = false;
    lastKeyLine = static_cast<std::uint32_t>(-1);

    constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);
    std::uint32_t current = kNone; // the section the lines belong to, when it is the first of its name
    std::size_t pos = 0;
    while (pos < text.size())
    {
        // Lines of nothing but blanks change nothing: step over a run of them at once.
        std::size_t next = pos;
        while (next < text.size() && (IsBlank(text[next]) || text[next] == '\n'))
            if (text[next++] == '\n')
                pos = next;
        if (next == text.size())
            break;
        const void* nl = std::memchr(text.data() + pos, '\n', text.size() - pos);
        const std::size_t lineEnd =
            nl != nullptr ? static_cast<const char*>(nl) - text.data() + 1 : text.size();
        const std::string_view content = Content(std::string_view(text).substr(pos, lineEnd - pos));
        const ParsedLine p = ParseLine(content);
        if (p.kind == LineKind::Section)
        {
            const auto id = static_cast<std::uint32_t>(sections.size());
            current = sectionIds.try_emplace(p.name, id).second ? id : kNone;
            if (current != kNone)
                sections.push_back({lineEnd, {}, nullptr, {}});
        }
        else if (current != kNone)
        {
            if (!Trim(content).empty())
                sections[current].insertAt = lineEnd;
            if (p.kind == LineKind::Key &&
                keyIds.try_emplace(KeyName{current, p.name}, static_cast<std::uint32_t>(lines.size())).second)
            {
                Line line;
                line.begin = pos;
                line.end = pos + content.size();
                line.valueBegin = static_cast<std::size_t>(p.value.data() - text.data());
                line.valueSize = p.value.size();
                if (lineEnd == text.size())
                    lastKeyLine = static_cast<std::uint32_t>(lines.size());
                lines.push_back(std::move(line));
            }
        }
        pos = lineEnd;
    }
}

void Profile::Index::GoPastEnd()
{
    if (pastEnd)
        return;
    pastEnd = true;
    if (lastKeyLine == static_cast<std::uint32_t>(-1) || firstEol != kCrLf || text.back() != '\r')
        return;
    Line& line = lines[lastKeyLine];
    if (line.written)
        line.content.append(text, line.end, std::string::npos);
    line.end = text.size();
}

const Profile::Index::Line* Profile::Index::Find(std::string_view section, std::string_view key) const
{
    const auto s = sectionIds.find(section);
    if (s == sectionIds.end())
        return nullptr;
    const auto k = keyIds.find(KeyName{s->second, key});
    return k == keyIds.end() ? nullptr : &lines[k->second];
}

std::string_view Profile::Index::ValueOf(const Line& line) const
{
    if (line.written)
        return Unquoted(ParseLine(line.content).value);
    return Unquoted(std::string_view(text).substr(line.valueBegin, line.valueSize));
}

void Profile::Index::AddLine(std::uint32_t section, std::string content)
{
    if (sections[section].insertAt == kAdded || sections[section].insertAt == text.size())
        GoPastEnd();
    const auto id = static_cast<std::uint32_t>(lines.size());
    names.push_back(content);
    // A key that differs from a shadowing one only by blanks around it stays unreachable, as it
    // would be once read back.
    keyIds.try_emplace(KeyName{section, ParseLine(names.back()).name}, id);
    Line line;
    line.written = true;
    line.content = std::move(content);
    line.eol = eol;
    lines.push_back(std::move(line));
    sections[section].added.push_back(id);
}

void Profile::Index::Write(std::string_view section, std::string_view key, std::string_view value)
{
    std::string entry(key);
    entry.push_back('=');
    entry.append(value);

    const auto s = sectionIds.find(section);
    if (s != sectionIds.end())
    {
        const auto k = keyIds.find(KeyName{s->second, key});
        if (k != keyIds.end())
        {
            lines[k->second].content = std::move(entry);
            lines[k->second].written = true;
        }
        else
        {
            AddLine(s->second, std::move(entry));
        }
    }
    else
    {
        std::string header(1, '[');
        header.append(section).push_back(']');
        names.push_back(header);
        const auto id = static_cast<std::uint32_t>(sections.size());
        sectionIds.try_emplace(ParseLine(names.back()).name, id);
        sections.push_back({kAdded, std::move(header), eol, {}});
        AddLine(id, std::move(entry));
    }
    changed = true;
    if (crLfAfterFirstWrite)
    {
        eol = kCrLf;
        crLfAfterFirstWrite = false;
    }
}

std::string Profile::Index::Render() const
{
    struct Edit
    {
        std::size_t at;
        std::uint32_t id;
        bool insert; // lines added to section `id`, else a new content for line `id`
    };
    std::vector<Edit> edits;
    std::size_t extra = 0;
    for (std::uint32_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].written)
            extra += lines[i].content.size() + 2;
        if (lines[i].written && lines[i].begin != kAdded)
            edits.push_back({lines[i].begin, i, false});
    }
    for (std::uint32_t i = 0; i < sections.size(); ++i)
    {
        if (sections[i].insertAt != kAdded && !sections[i].added.empty())
            edits.push_back({sections[i].insertAt, i, true});
        extra += sections[i].header.size() + 2;
    }
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b)
              { return a.at != b.at ? a.at < b.at : !a.insert && b.insert; });

    std::string out;
    out.reserve(text.size() + extra + 2);
    // A line after a last line without its break gives that line the break first.
    auto appendLine = [&](std::string_view content, const char* lineEol)
    {
        if (!out.empty() && out.back() != '\n')
            out.append(firstEol);
        out.append(content);
        out.append(lineEol);
    };
    auto appendAdded = [&](const Section& section)
    {
        for (std::uint32_t id : section.added)
            appendLine(lines[id].content, lines[id].eol);
    };

    std::size_t pos = 0;
    for (const Edit& e : edits)
    {
        out.append(text, pos, e.at - pos);
        pos = e.at;
        if (e.insert)
        {
            appendAdded(sections[e.id]);
        }
        else
        {
            out.append(lines[e.id].content);
            pos = lines[e.id].end;
        }
    }
    out.append(text, pos, std::string::npos);
    for (const Section& section : sections)
    {
        if (section.insertAt != kAdded)
            continue;
        appendLine(section.header, section.eol);
        appendAdded(section);
    }
    return out;
}

Profile::Profile(std::string_view file) : file_(file), index_(std::make_unique<Index>())
{
    if (!File::ReadAll(file_, index_->text, false))
    {
        index_->text.clear();
        index_->unreadable = FileExists(file_);
    }
    index_->Parse();
}

Profile::~Profile() = default;

int Profile::GetInt(std::string_view section, std::string_view key, int def) const
{
    const Index::Line* line = index_->Find(section, key);
    if (line == nullptr)
        return def;
    const std::string_view value = index_->ValueOf(*line);
    return value.empty() ? def : ParseProfileInt(value);
}

std::size_t Profile::GetString(std::string_view section, std::string_view key, std::string_view def,
                               char* out, std::size_t size) const
{
    if (out == nullptr || size == 0)
        return 0;
    const Index::Line* line = index_->Find(section, key);
    const std::string_view value = line != nullptr ? index_->ValueOf(*line) : def;
    const std::size_t n = std::min(value.size(), size - 1);
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return n;
}

bool Profile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    if (CorruptsFile(section, key, value))
    {
        error_ = "the section or key name would not read back";
        return false;
    }
    if (index_->unreadable)
    {
        error_ = "the file could not be read";
        return false;
    }
    index_->Write(section, key, value);
    return true;
}

bool Profile::HasChanges() const
{
    return index_->changed;
}

bool Profile::Flush()
{
    if (!index_->changed)
        return true;
    std::string out = index_->Render();
    if (!File::WriteAllAtomic(file_, out, &error_))
        return false;
    // From here on the profile is what a fresh read of the file would give.
    index_->text = std::move(out);
    index_->changed = false;
    index_->Parse();
    return true;
}

int GetProfileInt(std::string_view section, std::string_view key, int def, std::string_view file)
{
    return Profile(file).GetInt(section, key, def);
}

std::size_t GetProfileString(std::string_view section, std::string_view key, std::string_view def, char* out,
                             std::size_t size, std::string_view file)
{
    if (out == nullptr || size == 0)
        return 0;
    return Profile(file).GetString(section, key, def, out, size);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view file)
{
    Profile profile(file);
    return profile.WriteString(section, key, value) && profile.Flush();
}

} // namespace plat
