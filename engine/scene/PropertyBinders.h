#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/math/Matrix.h"
#include "engine/core/PropertyValue.h"
#include "engine/core/StringUtils.h"
#include "engine/math/Vector3.h"

// Binder kinds that scene objects add to the plain bool, int, float and
// string members of the core: a matrix and a hexadecimal word held as
// members, and values reached through a getter and a setter (free functions
// taking the object first, or member functions). Text forms are the C
// runtime's, in the "C" locale.

// Reads up to count floats the way sscanf reads "%f %f ..." (blanks between
// values are optional, any other character ends the scan); each value read
// is stored in out[i]. Answers how many were read; later entries of out are
// left as they were.
int ScanFloats(const std::string& text, float* out, int count);
// Reads a word the way sscanf reads "%x" (blanks, an optional sign and
// "0x", hexadecimal digits; a value beyond 32 bits is the largest word).
// False, with value untouched, when no digit is there.
bool ScanHex(const std::string& text, uint32_t& value);
// "%x": lower case, no prefix, no leading zeros.
std::string HexToText(uint32_t value);

// A matrix member written as twelve "%f" values separated by blanks: rows 1
// to 4, columns 1 to 3. Reading sets those values it finds and makes column
// 4 (0, 0, 0, 1).
class cMatrixBinder : public cPropertyValue {
public:
    explicit cMatrixBinder(cMatrix* member) : m_member(member) {}
    void SetValue(const void* value, int extra = 0) override;
    bool SetString(const std::string& text) override;
    void GetValue(void* out, int extra = 0) const override;
    void GetString(std::string& out) const override;

    static std::string Format(const cMatrix& m);

private:
    cMatrix* m_member;
};

// An unsigned 32-bit member (colours as ARGB words) in "%x" form. A text
// without hexadecimal digits keeps the value.
class cHexBinder : public cPropertyValue {
public:
    explicit cHexBinder(uint32_t* member) : m_member(member) {}
    void SetValue(const void* value, int extra = 0) override;
    bool SetString(const std::string& text) override;
    void GetValue(void* out, int extra = 0) const override;
    void GetString(std::string& out) const override;

private:
    uint32_t* m_member;
};

// Text forms of the accessor binders. kTyped: whether SetValue / GetValue
// carry a typed value (the string kinds have text access only).
struct cIntText {
    using Value = int;
    static constexpr bool kTyped = true;
    static void Parse(const std::string& text, int& out) { out = TextToInt(text); }
    static std::string Format(int v) { return IntToText(v); }
};
struct cBoolText {
    using Value = bool;
    static constexpr bool kTyped = true;
    static void Parse(const std::string& text, bool& out) { ParseBool(text, out); }
    static std::string Format(bool v) { return BoolToString(v); }
};
struct cFloatText {
    using Value = float;
    static constexpr bool kTyped = true;
    static void Parse(const std::string& text, float& out) { out = TextToFloat(text); }
    static std::string Format(float v) { return FloatToText(v); }
};
struct cStringText {
    using Value = std::string;
    static constexpr bool kTyped = false;
    static void Parse(const std::string& text, std::string& out) { out = text; }
    static std::string Format(const std::string& v) { return v; }
};
// UTF-8 text in and out, UTF-16 to the accessors.
struct cWideText {
    using Value = wstring16;
    static constexpr bool kTyped = true;
    static void Parse(const std::string& text, wstring16& out) { Utf8ToWide(text, out); }
    static std::string Format(const wstring16& v) { return ToUtf8(v); }
};
// "%f %f %f"; values the text does not give are 0.
struct cVectorText {
    using Value = cVector3;
    static constexpr bool kTyped = true;
    static void Parse(const std::string& text, cVector3& out);
    static std::string Format(const cVector3& v);
};

// A value reached through a getter and a setter. A missing getter makes
// reading do nothing (the caller's text stays), a missing setter makes
// writing do nothing.
template <class Codec>
class cAccessorBinder : public cPropertyValue {
public:
    using Value = typename Codec::Value;
    using Getter = std::function<void(Value&)>;
    using Setter = std::function<void(const Value&)>;

    cAccessorBinder(Getter getter, Setter setter) : m_getter(std::move(getter)), m_setter(std::move(setter)) {}

    void SetValue(const void* value, int = 0) override {
        if constexpr (Codec::kTyped)
            if (value && m_setter)
                m_setter(*static_cast<const Value*>(value));
    }
    bool SetString(const std::string& text) override {
        if (!m_setter)
            return false;
        Value v{};
        Codec::Parse(text, v);
        m_setter(v);
        return true;
    }
    void GetValue(void* out, int = 0) const override {
        if constexpr (Codec::kTyped)
            if (out && m_getter)
                m_getter(*static_cast<Value*>(out));
    }
    void GetString(std::string& out) const override {
        if (!m_getter)
            return;
        Value v{};
        m_getter(v);
        out = Codec::Format(v);
    }

private:
    Getter m_getter;
    Setter m_setter;
};

namespace binder_detail {

// A getter either fills an out argument or answers the value; a free
// function takes the object first, a member function is called on it.
template <class V, class T, class G>
std::function<void(V&)> MakeGetter(T* object, G getter) {
    if constexpr (std::is_null_pointer_v<G>) {
        return {};
    } else {
        if constexpr (std::is_pointer_v<G> || std::is_member_pointer_v<G>)
            if (!getter)
                return {};
        if constexpr (std::is_invocable_v<G, T*, V&>)
            return [object, getter](V& out) { std::invoke(getter, object, out); };
        else
            return [object, getter](V& out) { out = static_cast<V>(std::invoke(getter, object)); };
    }
}

template <class V, class T, class S>
std::function<void(const V&)> MakeSetter(T* object, S setter) {
    if constexpr (std::is_null_pointer_v<S>) {
        return {};
    } else {
        if constexpr (std::is_pointer_v<S> || std::is_member_pointer_v<S>)
            if (!setter)
                return {};
        return [object, setter](const V& value) { std::invoke(setter, object, value); };
    }
}

} // namespace binder_detail
