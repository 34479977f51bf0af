/*
 * Assign, Append and Resize build the result in a fresh buffer, free the old one, then store the
 * new pointer and length. This keeps data_ null exactly when length_ is 0. When no fresh buffer is
 * obtained the old text is freed all the same, so the string ends up empty.
 */
#include "Foundation/String.h"

#include "Foundation/Memory.h"

#include <cstring>

namespace QF
{
namespace
{

template <typename C> std::uint32_t TextLength(const C* text)
{
    std::uint32_t n = 0;
    while (text[n] != C())
        ++n;
    return n;
}

template <typename C> C* AllocChars(std::uint32_t length)
{
    // The extra character is the terminator; widening before the +1 keeps a 64-bit build from
    // wrapping.
    return static_cast<C*>(MemAlloc((std::size_t(length) + 1) * sizeof(C)));
}

} // namespace

template <typename C, int N> BasicString<C, N>::~BasicString()
{
    MemFree(data_);
}

template <typename C, int N> const C* BasicString<C, N>::CStr() const
{
    static const C empty[1] = {};
    return data_ != nullptr ? data_ : empty;
}

template <typename C, int N> void BasicString<C, N>::Assign(const C* text)
{
    Assign(text, text != nullptr ? TextLength(text) : 0);
}

template <typename C, int N> void BasicString<C, N>::Assign(const BasicString& other)
{
    if (this != &other)
        Assign(other.data_, other.length_);
}

template <typename C, int N> void BasicString<C, N>::Assign(const C* text, std::uint32_t n)
{
    // The new characters are copied before the old ones go: text may point into them.
    C* fresh = (n != 0 && text != nullptr) ? AllocChars<C>(n) : nullptr;
    if (fresh != nullptr)
    {
        std::memcpy(fresh, text, std::size_t(n) * sizeof(C));
        fresh[n] = C();
    }
    MemFree(data_);
    data_ = fresh;
    length_ = fresh != nullptr ? n : 0;
}

template <typename C, int N> void BasicString<C, N>::Append(const C* text, std::uint32_t n)
{
    // Appending nothing keeps the current buffer, and pointers into it stay valid.
    if (n == 0 || text == nullptr)
        return;
    // A length that would not fit loses the text, as a failed allocation does.
    C* fresh = std::uint64_t(length_) + n < UINT32_MAX ? AllocChars<C>(length_ + n) : nullptr;
    if (fresh != nullptr)
    {
        if (length_ != 0)
            std::memcpy(fresh, data_, std::size_t(length_) * sizeof(C));
        // text may lie inside data_, so the old buffer must outlive this copy. Appending "cde" to
        // "ab" allocates 6 characters and ends with the terminator at index 5.
        std::memcpy(fresh + length_, text, std::size_t(n) * sizeof(C));
        fresh[length_ + n] = C();
    }
    MemFree(data_);
    data_ = fresh;
    length_ = fresh != nullptr ? length_ + n : 0;
}

template <typename C, int N> void BasicString<C, N>::Resize(std::uint32_t n)
{
    if (n == length_)
        return;
    C* fresh = (n != 0 && n != UINT32_MAX) ? AllocChars<C>(n) : nullptr;
    if (fresh != nullptr)
    {
        // Growing from 5 to 8 keeps 5 characters and clears 4, the terminator among them;
        // shrinking from 5 to 2 clears just the terminator.
        const std::uint32_t kept = n < length_ ? n : length_;
        if (kept != 0)
            std::memcpy(fresh, data_, std::size_t(kept) * sizeof(C));
        // Grown characters are zero, not whatever the allocator left there.
        std::memset(static_cast<void*>(fresh + kept), 0, (std::size_t(n) - kept + 1) * sizeof(C));
    }
    MemFree(data_);
    data_ = fresh;
    length_ = fresh != nullptr ? n : 0;
}

template class BasicString<char, 0>;

} // namespace QF
