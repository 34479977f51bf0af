// The reader of menu (.mnu) and descriptor (.dsc) files. A file is junk and objects:
//
//     <Button : StdButton
//         Name = Start
//         HitBoxPos = (400, 300)
//         <Image
//             ImageFileName = start.tga
//         >
//     >
//
// Everything up to a "<" is skipped, so free text between objects is a comment. The type-line
// runs to the end of its line; then each body line is a child ("<"), the end of the object
// (">") or a "Key = Value" line. The reader keeps the habits of the files written for it
// (a ">" inside a value cuts the line, a line without "=" swallows the next one), so those
// files read as they always have.
#include "Foundation/Log.h"
#include "Game/UI/LayoutFile.h"
#include "Game/UI/MenuMgr.h"

#include <string>
#include <string_view>

namespace VQ::UI
{

namespace
{

QF::LogLine ConsoleLog()
{
    return QF::LogLine(QF::kLogConsole, QF::kLogCommand);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view TrimmedView(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// A text that, trimmed, is at least two characters and quoted at both ends becomes what lies
// between the quotes (blanks inside them stay); any other text is kept as it is.
std::string Unquote(std::string_view text)
{
    const std::string_view trimmed = TrimmedView(text);
    if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"')
        return std::string(trimmed.substr(1, trimmed.size() - 2));
    return std::string(text);
}

// The next run of non-blank characters from at on (as "%s" reads); empty when none.
std::string_view NextWord(std::string_view text, std::size_t& at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    const std::size_t begin = at;
    while (at < text.size() && !IsBlank(text[at]))
        ++at;
    return text.substr(begin, at - begin);
}

// "TypeName : BaseName", as "%s : %s" reads it: false unless both names are there.
bool ReadTypeAndBase(std::string_view line, std::string& type, std::string& base)
{
    std::size_t at = 0;
    type = std::string(NextWord(line, at));
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    if (type.empty() || at >= line.size() || line[at] != ':')
        return false;
    ++at;
    base = std::string(NextWord(line, at));
    return !base.empty();
}

struct ParamLine
{
    std::string key;
    std::string value;
};

// One "Key = Value" line, read as the files expect: the line's last character goes (its
// newline), a ">" cuts it, and a line without "=" is dropped in favour of the next one.
bool ReadParamLine(LayoutFile& file, ParamLine& out)
{
    std::string line;
    for (;;)
    {
        if (!file.ReadLine(line))
            return false;
        line.pop_back();
        const std::size_t close = line.find('>');
        if (close != std::string::npos)
            line.resize(close);
        if (line.find('=') != std::string::npos)
            break;
    }
    std::size_t at = 0;
    const std::string_view key = NextWord(line, at);
    std::size_t valueAt = line.find('=') + 1;
    while (valueAt < line.size() && IsBlank(line[valueAt]))
        ++valueAt;
    out.key = Unquote(key);
    out.value = Unquote(std::string_view(line).substr(valueAt));
    if (out.value.size() > 2 && out.value.front() == '"' && out.value.back() == '"')
        out.value = out.value.substr(1, out.value.size() - 2);
    return true;
}

void DestroyOpen(std::vector<ObjectBase*>& open, ObjectBase* current)
{
    for (ObjectBase* object : open)
        delete object;
    open.clear();
    delete current;
}

} // namespace

ObjectBase* MenuMgr::FindBase(const char* name, const std::vector<ObjectBase*>& open)
{
    if (ObjectBase* found = FindObject(name))
        return found;
    for (ObjectBase* object : open)
    {
        if (ObjectBase* found = object->FindByName(name))
            return found;
    }
    return nullptr;
}

ObjectBase* MenuMgr::ReadObject(LayoutFile& file, const float scale[2])
{
    std::vector<ObjectBase*> open;
    ObjectBase* current = nullptr;

    for (;;)
    {
        // A new object: its "<", its type-line.
        if (!file.SkipPast('<') || file.SkipWhite() == LayoutFile::kEnd)
        {
            DestroyOpen(open, nullptr);
            return nullptr;
        }
        std::string typeLine;
        file.ReadLine(typeLine);

        std::string type;
        std::string base;
        if (typeLine.find(':') != std::string::npos)
        {
            if (!ReadTypeAndBase(typeLine, type, base))
            {
                ConsoleLog() << "UI Object and Base class names need to be specified on the same line!";
                base.clear();
            }
            base = Unquote(base);
        }
        else
        {
            std::size_t at = 0;
            type = std::string(NextWord(typeLine, at));
        }

        if (open.size() >= kMaxNesting || !file.CountObject())
        {
            if (open.size() >= kMaxNesting)
                ConsoleLog() << "UI objects nest more than " << unsigned(kMaxNesting) << " deep in "
                             << file.GetPath();
            DestroyOpen(open, nullptr);
            return nullptr;
        }

        current = CreateWidget(type.c_str());
        if (current == nullptr)
        {
            ConsoleLog() << "Unknown object type: " << type;
            for (ObjectBase* object : open)
            {
                QF::LogLine line = ConsoleLog();
                line << " - Deleting parent object ";
                if (!object->GetName().IsEmpty())
                    line << object->GetName().CStr();
            }
            for (std::size_t i = 0; i < open.size(); ++i)
                file.SkipPast('>');
            DestroyOpen(open, nullptr);
            return nullptr;
        }
        if (!base.empty())
        {
            if (ObjectBase* from = FindBase(base.c_str(), open))
                current->CopyParams(*from);
            else
                ConsoleLog() << "Could not find named parent object: " << base;
        }

        // The body, until this object (and those that close with it) are done or a child opens.
        bool childOpens = false;
        while (!childOpens)
        {
            const int c = file.SkipWhite();
            if (c == '>' || c == LayoutFile::kEnd)
            {
                file.Get();
                current->Bake(scale);
                if (open.empty())
                    return current;
                ObjectBase* parent = open.back();
                open.pop_back();
                parent->AddChild(current);
                current = parent;
            }
            else if (c == '<')
            {
                // Baked now as well, so that its children can rely on what it has read so far.
                current->Bake(scale);
                open.push_back(current);
                current = nullptr;
                childOpens = true;
            }
            else
            {
                ParamLine param;
                if (!ReadParamLine(file, param))
                    continue;
                const int key = FindParamKey(param.key.c_str());
                if (key == kParamInvalid)
                {
                    ConsoleLog() << "Unknown parameter [" << param.key << "]";
                    continue;
                }
                current->SetParamText(key, param.value.c_str());
            }
        }
    }
}

Header* MenuMgr::ReadHeader(LayoutFile& file)
{
    const float unit[2] = {1.0f, 1.0f};
    ObjectBase* object = ReadObject(file, unit);
    if (object == nullptr)
    {
        ConsoleLog() << "No objects found in file while looking for header";
        return nullptr;
    }
    Header* header = dynamic_cast<Header*>(object);
    if (header == nullptr)
    {
        ConsoleLog() << "First object in a menu file must be a Header object!";
        delete object;
        return nullptr;
    }
    header->Bake(unit);
    return header;
}

} // namespace VQ::UI
