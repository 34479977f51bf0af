/*
 * Single values travel to and from the save file as length-prefixed text. On saving, a number is
 * formatted to decimal and written like a string; on loading, the record is read into a fixed
 * buffer and then parsed or assigned. Reading the record and understanding it are kept apart: only
 * a failed read makes Load return false.
 */
#include "Game/Objects/DataType.h"

#include "Game/Objects/RecordIO.h"
#include "Platform/System/File.h"

#include <charconv>
#include <cstring>

namespace VQ::OBJ
{
namespace
{

// The loader keeps at most this many characters of a record (plus the terminating zero).
constexpr std::size_t kValueBufferSize = 256;

bool WriteText(plat::File& file, const char* text, std::uint32_t length)
{
    if (!WriteU32(file, length))
        return false;
    // An empty text is just its zero length, with no write call for the characters.
    return length == 0 || file.Write(text, length) == length;
}

// Reads one record into a zero-filled buffer: the first 255 characters are kept, the rest is
// read past so the next record starts where it should. The text ends at its first zero byte.
bool ReadText(plat::File& file, char (&buffer)[kValueBufferSize], std::uint32_t& kept)
{
    std::memset(buffer, 0, sizeof buffer);
    std::uint32_t length;
    if (!ReadU32(file, length))
        return false;
    // One byte of the buffer stays out of reach of the read, so the zero fill guarantees a
    // terminator. A length of 300 keeps 255 characters and leaves 45 to skip.
    const std::uint32_t keep = length < kValueBufferSize - 1 ? length : std::uint32_t(kValueBufferSize - 1);
    if (keep > 0 && file.Read(buffer, keep) != keep)
        return false;
    std::uint32_t rest = length - keep;
    char skip[kValueBufferSize];
    // The skipping goes in pieces of up to 256 bytes, so a huge length needs no memory of its own.
    // A record of 600 keeps 255, then skips 256 and 89.
    while (rest > 0)
    {
        const std::uint32_t chunk = rest < sizeof skip ? rest : std::uint32_t(sizeof skip);
        if (file.Read(skip, chunk) != chunk)
            return false;
        rest -= chunk;
    }
    // Measured from the text instead of taken from the length, since a zero byte inside the record
    // ends it early.
    kept = std::uint32_t(std::strlen(buffer));
    return true;
}

// A formatted stream skips leading white space before a number.
const char* SkipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\v' || *text == '\f' || *text == '\r')
        ++text;
    return text;
}

bool SaveNumberText(plat::File& file, const QF::String& text)
{
    return WriteText(file, text.CStr(), text.GetLength());
}

} // namespace

QF::String FormatUnsignedValue(unsigned int value)
{
    // The largest 32-bit value, 4294967295, takes ten characters. to_chars adds no terminating
    // zero, so the length comes from the returned pointer.
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    QF::String out;
    out.Assign(text, std::uint32_t(result.ptr - text));
    return out;
}

// The decimal point is a dot whatever the locale. 0.5 becomes "0.5" and 1234567 becomes
// "1.23457e+06", so a saved float can come back slightly different after its sixth digit.
QF::String FormatFloatValue(float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    QF::String out;
    out.Assign(text, std::uint32_t(result.ptr - text));
    return out;
}

// Succeeds when the text starts with a number, and ignores what follows: " +12abc" gives 12. Empty
// text, a minus sign or a number too large for the type returns false and leaves value alone.
bool ParseUnsignedValue(const char* text, unsigned int& value)
{
    const char* p = SkipBlanks(text);
    // from_chars refuses a leading plus, so it is stepped over here.
    if (*p == '+')
        ++p;
    unsigned int parsed = 0;
    const auto result = std::from_chars(p, p + std::strlen(p), parsed);
    if (result.ec != std::errc())
        return false;
    value = parsed;
    return true;
}

bool ParseFloatValue(const char* text, float& value)
{
    const char* p = SkipBlanks(text);
    if (*p == '+')
        ++p;
    // Parsing goes into a local so that value changes only on success.
    float parsed = 0.0f;
    const auto result = std::from_chars(p, p + std::strlen(p), parsed, std::chars_format::general);
    if (result.ec != std::errc())
        return false;
    value = parsed;
    return true;
}

template <> const char* DataType<unsigned int>::ClassName()
{
    return "VQ::OBJ::DataType<unsigned int>";
}
template <> const char* DataType<float>::ClassName()
{
    return "VQ::OBJ::DataType<float>";
}
template <> const char* DataType<QF::String>::ClassName()
{
    return "VQ::OBJ::DataType<class QF::String<char,0> >";
}

// Shared by all three value types; only the class name in the warning differs.
template <typename T> void DataType<T>::Update(float)
{
    LogShouldNeverGetCalled(ClassName(), "Update");
}

template <typename T> void DataType<T>::Draw(float, const Vector3&, const Quaternion&)
{
    LogShouldNeverGetCalled(ClassName(), "Draw");
}

template <> bool DataType<unsigned int>::Save(plat::File& file)
{
    return SaveNumberText(file, FormatUnsignedValue(value));
}

template <> bool DataType<float>::Save(plat::File& file)
{
    return SaveNumberText(file, FormatFloatValue(value));
}

template <> bool DataType<QF::String>::Save(plat::File& file)
{
    return WriteText(file, value.CStr(), value.GetLength());
}

template <> bool DataType<unsigned int>::Load(plat::File& file)
{
    char buffer[kValueBufferSize];
    std::uint32_t kept;
    if (!ReadText(file, buffer, kept))
        return false;
    // The result is dropped on purpose: the record has been read to its end, so the next one still
    // lines up, and the value keeps what it had.
    ParseUnsignedValue(buffer, value);
    return true;
}

template <> bool DataType<float>::Load(plat::File& file)
{
    char buffer[kValueBufferSize];
    std::uint32_t kept;
    if (!ReadText(file, buffer, kept))
        return false;
    ParseFloatValue(buffer, value);
    return true;
}

template <> bool DataType<QF::String>::Load(plat::File& file)
{
    char buffer[kValueBufferSize];
    std::uint32_t kept;
    if (!ReadText(file, buffer, kept))
        return false;
    // The count comes from ReadText, so a loaded string has at most 255 characters.
    value.Assign(buffer, kept);
    return true;
}

// The member bodies live in this source file, so these instantiations supply them to everyone
// else. They must come after the specialisations and bodies above, and a further value type needs
// its own line here along with its ClassName, Save and Load.
template class DataType<unsigned int>;
template class DataType<float>;
template class DataType<QF::String>;

Data* CreateUnsignedData(Object*)
{
    return new DataType<unsigned int>();
}
Data* CreateFloatData(Object*)
{
    return new DataType<float>();
}
Data* CreateStringData(Object*)
{
    return new DataType<QF::String>();
}

} // namespace VQ::OBJ
