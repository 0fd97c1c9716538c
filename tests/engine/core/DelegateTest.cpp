/*
 * Checks delegates that wrap a member or free function behind one Invoke call taking and answering
 * an int. Handlers record what reached them in Listener or g_lastFree, so tests can compare the
 * argument received with the answer returned. DelegatesEqual and InvokeDelegate are also tried
 * with empty pointers.
 */
#include <gtest/gtest.h>

#include "engine/core/Delegate.h"

namespace {

int g_lastFree = 0;
int FreeHandler(int v) {
    // Storing the argument and answering its double lets a test tell the two apart: 21 goes in, 42
    // comes out.
    g_lastFree = v;
    return v * 2;
}
int OtherFree(int v) { return v; }

struct Listener {
    bool lastBool = false;
    int calls = 0;
    void OnBool(bool b) {
        lastBool = b;
        ++calls;
    }
    // Shares OnBool's signature, so delegates to the two differ only in the method.
    void OnOther(bool) { ++calls; }
    int Twice(int v) const { return 2 * v; }
};

struct BaseA {
    virtual ~BaseA() = default;
    int a = 1;
};
struct BaseB {
    virtual ~BaseB() = default;
    int b = 2;
    int Value(int) { return b; }
};
// BaseA comes first, so under the usual ABIs the BaseB part starts at a non-zero offset.
struct Both : BaseA, BaseB {};

} // namespace

TEST(Delegate, MemberDelegatePassesABoolUnchanged) {
    Listener l;
    cDelegatePtr d = MakeDelegate(&l, &Listener::OnBool);
    d->Invoke(true);
    EXPECT_TRUE(l.lastBool);
    d->Invoke(false);
    EXPECT_FALSE(l.lastBool);
    EXPECT_EQ(l.calls, 2);
    EXPECT_EQ(d->GetTarget(), &l);
}

TEST(Delegate, FreeFunctionDelegateCallsAndAnswers) {
    cDelegatePtr d = MakeFunctionDelegate(&FreeHandler);
    EXPECT_EQ(d->Invoke(21), 42);
    EXPECT_EQ(g_lastFree, 21);
    EXPECT_EQ(d->GetFunction(), cDelegate::FunctionKey{});
}

TEST(Delegate, ConstMemberFunction) {
    Listener l;
    EXPECT_EQ(MakeDelegate(&l, &Listener::Twice)->Invoke(5), 10);
}

TEST(Delegate, AdjustedMemberDelegateCallsTheBaseButReportsTheObject) {
    Both both;
    both.b = 7;
    // Subtracting char pointers gives the offset in bytes.
    const std::ptrdiff_t adjust =
        reinterpret_cast<char*>(static_cast<BaseB*>(&both)) - reinterpret_cast<char*>(&both);
    cDelegatePtr d = MakeMemberDelegate<BaseB>(&both, &BaseB::Value, adjust);
    // The 7 differs from both defaults, 1 and 2, so reading the wrong subobject would show.
    EXPECT_EQ(d->Invoke(0), 7);
    EXPECT_EQ(d->GetTarget(), static_cast<void*>(&both));
}

TEST(Delegate, EqualityTable) {
    Listener l1, l2;
    struct Case {
        const char* what;
        cDelegatePtr a, b;
        bool equal;
    } cases[] = {
        {"same object and method", MakeDelegate(&l1, &Listener::OnBool), MakeDelegate(&l1, &Listener::OnBool), true},
        {"same method, other object", MakeDelegate(&l1, &Listener::OnBool), MakeDelegate(&l2, &Listener::OnBool), false},
        {"same object, other method", MakeDelegate(&l1, &Listener::OnBool), MakeDelegate(&l1, &Listener::OnOther), false},
        {"same free function", MakeFunctionDelegate(&FreeHandler), MakeFunctionDelegate(&FreeHandler), true},
        {"other free function", MakeFunctionDelegate(&FreeHandler), MakeFunctionDelegate(&OtherFree), false},
        {"free against member", MakeFunctionDelegate(&FreeHandler), MakeDelegate(&l1, &Listener::OnBool), false},
        {"both empty", cDelegatePtr(), cDelegatePtr(), true},
        {"empty against filled", cDelegatePtr(), MakeFunctionDelegate(&FreeHandler), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DelegatesEqual(c.a, c.b), c.equal) << c.what;
        // Swapping the operands proves that the answer does not depend on their order.
        EXPECT_EQ(DelegatesEqual(c.b, c.a), c.equal) << c.what << " (swapped)";
    }
}

TEST(Delegate, InvokeOfAnEmptySlotAnswersZero) {
    EXPECT_EQ(InvokeDelegate(cDelegatePtr(), 5), 0);
}
