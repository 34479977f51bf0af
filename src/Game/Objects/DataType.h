#pragma once
// The value components: one unsigned, float or string value. Their save record is a 32-bit length
// and that many characters; numbers are kept as decimal text.
#include "Foundation/String.h"
#include "Game/Objects/Data.h"

namespace VQ::OBJ
{

class Object;

template <typename T> class DataType : public Data
{
public:
    DataType() = default;

    // The class name as the warnings of Update and Draw spell it.
    static const char* ClassName();

    // Value components are never updated or drawn; each call only warns.
    void Update(float dt) override;
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    void* Get() override { return &value; }
    const void* GetConst() const override { return &value; }
    bool Save(plat::File& file) override;
    // A number that does not parse leaves the value as it was; the record is still consumed.
    bool Load(plat::File& file) override;

    // Numbers start at zero, strings empty.
    T value{};
};

template <> const char* DataType<unsigned int>::ClassName();
template <> const char* DataType<float>::ClassName();
template <> const char* DataType<QF::String>::ClassName();
template <> bool DataType<unsigned int>::Save(plat::File& file);
template <> bool DataType<float>::Save(plat::File& file);
template <> bool DataType<QF::String>::Save(plat::File& file);
template <> bool DataType<unsigned int>::Load(plat::File& file);
template <> bool DataType<float>::Load(plat::File& file);
template <> bool DataType<QF::String>::Load(plat::File& file);

extern template class DataType<unsigned int>;
extern template class DataType<float>;
extern template class DataType<QF::String>;

// The creators the data-kind table holds for the value kinds (the owner is not needed).
Data* CreateUnsignedData(Object* owner);
Data* CreateFloatData(Object* owner);
Data* CreateStringData(Object* owner);

// The text of one value record, as it is written and as it is parsed back (exposed for tests).
// FormatFloatValue gives six significant digits, the shorter of fixed and exponent form.
QF::String FormatUnsignedValue(unsigned int value);
QF::String FormatFloatValue(float value);
bool ParseUnsignedValue(const char* text, unsigned int& value);
bool ParseFloatValue(const char* text, float& value);

} // namespace VQ::OBJ
