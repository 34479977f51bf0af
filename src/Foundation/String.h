#pragma once
// The foundation's exact-size string: no spare capacity, an empty string owns no memory, the
// characters come from the pool (MemAlloc).
#include <cstdint>

namespace QF
{

template <typename C = char, int N = 0> class BasicString
{
public:
    BasicString() = default;
    BasicString(const C* text) { Assign(text); }
    BasicString(const BasicString& other) { Assign(other); }
    BasicString(BasicString&& other) noexcept : data_(other.data_), length_(other.length_)
    {
        other.data_ = nullptr;
        other.length_ = 0;
    }
    virtual ~BasicString();

    BasicString& operator=(const C* text)
    {
        Assign(text);
        return *this;
    }
    BasicString& operator=(const BasicString& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }
    BasicString& operator=(BasicString&& other) noexcept
    {
        if (this != &other)
        {
            BasicString old(static_cast<BasicString&&>(*this));
            data_ = other.data_;
            length_ = other.length_;
            other.data_ = nullptr;
            other.length_ = 0;
        }
        return *this;
    }

    void Assign(const C* text);
    void Assign(const C* text, std::uint32_t n);
    void Assign(const BasicString& other);
    void Append(const C* text, std::uint32_t n);
    void Resize(std::uint32_t n); // keeps min(n, length) characters; new ones are zero
    void Clear() { Resize(0); }

    const C* GetData() const { return data_; }
    C* GetData() { return data_; }
    // Never null: "" for the empty string, for "%s" and streams.
    const C* CStr() const;
    std::uint32_t GetLength() const { return length_; }
    bool IsEmpty() const { return length_ == 0; }

private:
    C* data_ = nullptr;
    std::uint32_t length_ = 0;
};

using String = BasicString<char, 0>;

extern template class BasicString<char, 0>;

} // namespace QF
