#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/core/SharedPtr.h"

// A callable bound to a free function or to a member function of an object,
// taking one word-sized argument (a bool, an int or a pointer, as the event
// requires) and answering one word.
class cDelegate {
public:
    // Identifies the bound function: the bytes of the function or member pointer.
    using FunctionKey = std::array<unsigned char, 16>;

    virtual ~cDelegate() = default;
    virtual const void* GetTarget() const = 0;
    virtual FunctionKey GetFunction() const = 0;
    virtual intptr_t Invoke(intptr_t argument) = 0;

    // Two delegates are equal when they bind the same target and the same function.
    bool Equals(const cDelegate& other) const {
        return GetTarget() == other.GetTarget() && GetFunction() == other.GetFunction();
    }
};

using cDelegatePtr = cSharedPtr<cDelegate>;

// Equal when both are empty, or both filled with equal delegates.
inline bool DelegatesEqual(const cDelegatePtr& a, const cDelegatePtr& b) {
    if (!a || !b)
        return !a && !b;
    return a->Equals(*b);
}

namespace delegate_detail {

template <class P>
cDelegate::FunctionKey KeyOf(const P& pointer) {
    static_assert(sizeof(P) <= sizeof(cDelegate::FunctionKey), "function pointer too large");
    cDelegate::FunctionKey key{};
    std::memcpy(key.data(), &pointer, sizeof(P));
    return key;
}

template <class A>
A FromWord(intptr_t w) {
    if constexpr (std::is_same_v<A, bool>)
        return w != 0;
    else if constexpr (std::is_pointer_v<A>)
        return reinterpret_cast<A>(w);
    else if constexpr (std::is_enum_v<A> || std::is_integral_v<A>)
        return static_cast<A>(w);
    else
        static_assert(sizeof(A) == 0, "delegate arguments are bools, integers, enums or pointers");
}

template <class R>
intptr_t ToWord(R r) {
    if constexpr (std::is_pointer_v<R>)
        return reinterpret_cast<intptr_t>(r);
    else
        return static_cast<intptr_t>(r);
}

template <class R, class F>
intptr_t CallAndWrap(F&& f) {
    if constexpr (std::is_void_v<R>) {
        f();
        return 0;
    } else {
        return ToWord<R>(f());
    }
}

template <class R, class... A>
class cFunctionDelegate : public cDelegate {
    static_assert(sizeof...(A) <= 1, "delegates take at most one argument");
public:
    using Fn = R (*)(A...);
    explicit cFunctionDelegate(Fn fn) : m_fn(fn) {}
    const void* GetTarget() const override { return reinterpret_cast<const void*>(m_fn); }
    FunctionKey GetFunction() const override { return FunctionKey{}; }
    intptr_t Invoke(intptr_t argument) override {
        (void)argument;
        return CallAndWrap<R>([&] { return m_fn(FromWord<A>(argument)...); });
    }
private:
    Fn m_fn;
};

template <class C, class M, class R, class... A>
class cMemberDelegate : public cDelegate {
    static_assert(sizeof...(A) <= 1, "delegates take at most one argument");
public:
    cMemberDelegate(C* object, M method, std::ptrdiff_t adjustment)
        : m_method(method), m_adjustment(adjustment), m_object(object) {}
    const void* GetTarget() const override { return m_object; }
    FunctionKey GetFunction() const override { return KeyOf(m_method); }
    intptr_t Invoke(intptr_t argument) override {
        (void)argument;
        C* target = reinterpret_cast<C*>(reinterpret_cast<char*>(m_object) + m_adjustment);
        // Captured by value: capturing by reference makes GCC's UBSan build warn
        // (maybe-uninitialized) for every delegate taking a pointer.
        M method = m_method;
        return CallAndWrap<R>([=] { return (target->*method)(FromWord<A>(argument)...); });
    }
private:
    M m_method;
    std::ptrdiff_t m_adjustment;
    C* m_object;
};

} // namespace delegate_detail

template <class R, class... A>
cDelegatePtr MakeFunctionDelegate(R (*fn)(A...)) {
    return cDelegatePtr(new delegate_detail::cFunctionDelegate<R, A...>(fn));
}

template <class C, class R, class... A>
cDelegatePtr MakeDelegate(C* object, R (C::*method)(A...)) {
    return cDelegatePtr(new delegate_detail::cMemberDelegate<C, R (C::*)(A...), R, A...>(object, method, 0));
}

template <class C, class R, class... A>
cDelegatePtr MakeDelegate(C* object, R (C::*method)(A...) const) {
    return cDelegatePtr(new delegate_detail::cMemberDelegate<C, R (C::*)(A...) const, R, A...>(object, method, 0));
}

// The method is called on the object moved by adjustment bytes (a base of a
// class with several bases); GetTarget still answers the unadjusted object.
template <class C, class R, class... A>
cDelegatePtr MakeMemberDelegate(void* object, R (C::*method)(A...), std::ptrdiff_t adjustment) {
    return cDelegatePtr(new delegate_detail::cMemberDelegate<C, R (C::*)(A...), R, A...>(
        static_cast<C*>(object), method, adjustment));
}

// Calls a held delegate when it is set; answers 0 otherwise.
inline intptr_t InvokeDelegate(const cDelegatePtr& d, intptr_t argument = 0) {
    return d ? d->Invoke(argument) : 0;
}
template <class P>
inline intptr_t InvokeDelegate(const cDelegatePtr& d, P* argument) {
    return InvokeDelegate(d, reinterpret_cast<intptr_t>(argument));
}
