#include "Platform/System/Profile.h"

#include "Platform/System/Text.h"

#include "Platform/System/File.h"
#include "Platform/System/Path.h"

#include <cstdint>
#include <cstring>
#include <string>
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

// The lines of a file, each with its own line break ("\n", "\r\n" or none for the last one).
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return lines;
}

std::string_view Content(std::string_view line)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

std::string_view Terminator(std::string_view line)
{
    return line.substr(Content(line).size());
}

// Finds the value of section/key in the file; false when the file, section or key is missing.
bool LookUp(std::string_view section, std::string_view key, std::string_view file, std::string& value)
{
    std::string text;
    if (!File::ReadAll(file, text, true))
        return false;
    bool inSection = false;
    for (std::string_view line : SplitLines(text))
    {
        const ParsedLine p = ParseLine(Content(line));
        if (p.kind == LineKind::Section)
        {
            // Only the first section of a name counts.
            if (inSection)
                return false;
            inSection = EqualNoCase(p.name, section);
        }
        else if (inSection && p.kind == LineKind::Key && EqualNoCase(p.name, key))
        {
            std::string_view v = p.value;
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            value.assign(v);
            return true;
        }
    }
    return false;
}

} // namespace

int GetProfileInt(std::string_view section, std::string_view key, int def, std::string_view file)
{
    std::string value;
    if (!LookUp(section, key, file, value) || value.empty())
        return def;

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

std::size_t GetProfileString(std::string_view section, std::string_view key, std::string_view def, char* out,
                             std::size_t size, std::string_view file)
{
    if (out == nullptr || size == 0)
        return 0;
    std::string value;
    if (!LookUp(section, key, file, value))
        value.assign(def);
    const std::size_t n = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return n;
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view file)
{
    // Names or values that would read back as other lines are refused rather than written.
    auto hasBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
    if (Trim(section).empty() || Trim(key).empty() || hasBreak(section) || hasBreak(key) || hasBreak(value) ||
        key.find('=') != std::string_view::npos || section.find(']') != std::string_view::npos ||
        Trim(key).front() == '[' || Trim(key).front() == ';')
        return false;

    std::string text;
    if (!File::ReadAll(file, text, false))
    {
        if (FileExists(file))
            return false; // there but unreadable: never replace it with a stub
        text.clear();
    }

    const std::vector<std::string_view> lines = SplitLines(text);
    const std::string_view eol = (!lines.empty() && Terminator(lines[0]) == "\r\n") ? "\r\n" : "\n";
    const std::string entry = std::string(key) + "=" + std::string(value);

    std::size_t sectionLine = lines.size();
    std::size_t lastContent = lines.size();
    std::size_t keyLine = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const ParsedLine p = ParseLine(Content(lines[i]));
        if (p.kind == LineKind::Section)
        {
            if (sectionLine != lines.size())
                break;
            if (EqualNoCase(p.name, section))
                sectionLine = lastContent = i;
        }
        else if (sectionLine != lines.size())
        {
            if (!Trim(Content(lines[i])).empty())
                lastContent = i;
            if (p.kind == LineKind::Key && EqualNoCase(p.name, key))
            {
                keyLine = i;
                break;
            }
        }
    }

    std::string out;
    out.reserve(text.size() + entry.size() + section.size() + 8);
    auto appendRange = [&](std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to; ++i)
            out.append(lines[i]);
    };
    auto appendLine = [&](std::string_view content)
    {
        if (!out.empty() && out.back() != '\n')
            out.append(eol);
        out.append(content);
        out.append(eol);
    };

    if (keyLine != lines.size())
    {
        appendRange(0, keyLine);
        out.append(entry);
        out.append(Terminator(lines[keyLine]));
        appendRange(keyLine + 1, lines.size());
    }
    else if (sectionLine != lines.size())
    {
        appendRange(0, lastContent + 1);
        appendLine(entry);
        appendRange(lastContent + 1, lines.size());
    }
    else
    {
        appendRange(0, lines.size());
        std::string header(1, '[');
        header.append(section).push_back(']');
        appendLine(header);
        appendLine(entry);
    }
    return File::WriteAllAtomic(file, out);
}

} // namespace plat
