#pragma once
#include <string>

#include "engine/core/SharedPtr.h"

// A named value that can be written and read as text and as a typed value.
// Property stores of scene objects and the configuration store hold these
// under name ids. A plain text value is what a name holds until something
// binds it; a binder maps the value onto a member (or accessors) of its
// owner, so text written to the name lands in the typed field.
//
// New binder kinds derive from this class; the four operations keep their
// order because callers hold values through this interface only.
class cPropertyValue {
public:
    cPropertyValue() = default;
    virtual ~cPropertyValue();
    cPropertyValue(const cPropertyValue&) = delete;
    cPropertyValue& operator=(const cPropertyValue&) = delete;

    // Typed write from a value of the bound type; 'extra' is a second word
    // some binders use and the kinds here ignore. Text values do nothing.
    virtual void SetValue(const void* value, int extra = 0) = 0;
    // Parses the text and stores it. False when the text does not give a
    // value; the bool kind answers the stored bool.
    virtual bool SetString(const std::string& text) = 0;
    // Typed read into a value of the bound type; text values do nothing.
    virtual void GetValue(void* out, int extra = 0) const = 0;
    // The value as text.
    virtual void GetString(std::string& out) const = 0;

    std::string GetText() const {
        std::string out;
        GetString(out);
        return out;
    }
};

using cPropertyValuePtr = cSharedPtr<cPropertyValue>;

// The text a name holds until something binds it.
class cStringValue : public cPropertyValue {
public:
    cStringValue() = default;
    explicit cStringValue(std::string text) : m_text(std::move(text)) {}

    void SetValue(const void*, int = 0) override {}
    bool SetString(const std::string& text) override {
        m_text = text;
        return true;
    }
    void GetValue(void*, int = 0) const override {}
    void GetString(std::string& out) const override { out = m_text; }

    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// Text "1" or "true" (exactly) is true, anything else false; written as
// "true" or "false".
class cBoolBinder : public cPropertyValue {
public:
    explicit cBoolBinder(bool* member) : m_member(member) {}
    void SetValue(const void* value, int extra = 0) override;
    bool SetString(const std::string& text) override;
    void GetValue(void* out, int extra = 0) const override;
    void GetString(std::string& out) const override;

private:
    bool* m_member;
};

// Text read as the C library's atoi reads it; written with "%i".
class cIntBinder : public cPropertyValue {
public:
    explicit cIntBinder(int* member) : m_member(member) {}
    void SetValue(const void* value, int extra = 0) override;
    bool SetString(const std::string& text) override;
    void GetValue(void* out, int extra = 0) const override;
    void GetString(std::string& out) const override;

private:
    int* m_member;
};

// Text read as the C library's atof reads it; written with "%f".
class cFloatBinder : public cPropertyValue {
public:
    explicit cFloatBinder(float* member) : m_member(member) {}
    void SetValue(const void* value, int extra = 0) override;
    bool SetString(const std::string& text) override;
    void GetValue(void* out, int extra = 0) const override;
    void GetString(std::string& out) const override;

private:
    float* m_member;
};

// The text as it is, in a string member.
class cStringBinder : public cPropertyValue {
public:
    explicit cStringBinder(std::string* member) : m_member(member) {}
    void SetValue(const void* value, int extra = 0) override;
    bool SetString(const std::string& text) override;
    void GetValue(void* out, int extra = 0) const override;
    void GetString(std::string& out) const override;

private:
    std::string* m_member;
};

// The C runtime's number forms, in the "C" locale whatever the process
// locale is. TextToInt reads like atoi (leading blanks, optional sign,
// digits up to the first other character, 0 when none) but clamps a number
// beyond the int range instead of overflowing. TextToFloat reads like atof
// (also exponents, "inf" and "nan"); a value beyond the float range
// becomes an infinity of its sign.
int TextToInt(const std::string& text);
float TextToFloat(const std::string& text);
std::string IntToText(int value);     // "%i"
std::string FloatToText(float value); // "%f", six decimals
