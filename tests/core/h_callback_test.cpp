/*
 * Checks the callback type and the event built on it: when two callbacks count as equal, how a
 * call reaches its target, and which subscribers an event calls in which order. Equality carries
 * the rest, since an event finds the entry to remove or move by comparing callbacks. Most tests
 * let subscribers append to one shared log or list, so a single comparison covers both who was
 * called and in what order.
 */
#include "core/h_callback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Listener {
    std::vector<std::string>* log;
    std::string name;
    void A() { log->push_back(name + ".A"); }
    void B() { log->push_back(name + ".B"); }
    void Take(int v) { log->push_back(name + "." + std::to_string(v)); }
    int Twice(int v) const { return 2 * v; }
};

// The two overrides add different amounts, so the total tells which one ran: 1 for Base, 10 for
// Derived.
struct Base {
    virtual ~Base() = default;
    virtual void V() { hits += 1; }
    int hits = 0;
};
struct Derived : Base {
    void V() override { hits += 10; }
};

int g_free = 0;
void FreeA() {
    ++g_free;
}
// Its body differs from FreeA's, so a linker that merges identical functions cannot give both the
// same address and make them compare equal.
void FreeB() {
    g_free += 2;
}

}  // namespace

TEST(HCallback, EqualityByObjectAndMethod) {
    std::vector<std::string> log;
    Listener x{&log, "x"}, y{&log, "y"};
    const HCallback<> xa(&x, &Listener::A);
    const auto lambda = [&log] { log.push_back("l"); };
    const HCallback<> l1(lambda);
    // A copy keeps the identity of its delegate, so a lambda subscriber can be removed later only
    // through the callback it was added with or a copy of it.
    const HCallback<> l1copy = l1;
    const HCallback<> l2(lambda);  // same code, another delegate

    struct Case {
        const char* what;
        HCallback<> a, b;
        bool equal;
    } cases[] = {
        {"same object, same method", xa, HCallback<>(&x, &Listener::A), true},
        {"same object, other method", xa, HCallback<>(&x, &Listener::B), false},
        {"other object, same method", xa, HCallback<>(&y, &Listener::A), false},
        {"same free function", HCallback<>(&FreeA), HCallback<>(&FreeA), true},
        {"other free function", HCallback<>(&FreeA), HCallback<>(&FreeB), false},
        {"lambda and its copy", l1, l1copy, true},
        {"two lambdas from the same code", l1, l2, false},
        {"none and none", HCallback<>(), HCallback<>(), true},
        {"none and a method", HCallback<>(), xa, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.what;
}

TEST(HCallback, CallsBoundMethodsVirtualsAndReturns) {
    std::vector<std::string> log;
    Listener x{&log, "x"};
    HCallback<int>(&x, &Listener::Take)(7);
    EXPECT_EQ(log, std::vector<std::string>{"x.7"});

    const HCallbackReturn<int, int> twice(&x, &Listener::Twice);
    EXPECT_EQ(twice(21), 42);

    Derived d;
    HCallback<>(static_cast<Base*>(&d), &Base::V)();  // dispatches virtually
    EXPECT_EQ(d.hits, 10);

    HCallback<> none;
    EXPECT_FALSE(none);
    HCallbackExtensions::NullSafe(none);  // must not crash
    int got = 0;
    // A bound callback is called with the arguments passed on: 2 + 3 = 5.
    HCallbackExtensions::NullSafe(HCallback<int, int>([&got](int a, int b) { got = a + b; }), 2, 3);
    EXPECT_EQ(got, 5);
}

TEST(HEvent, AddRemovesFirstAndKeepsOrder) {
    std::vector<std::string> log;
    Listener x{&log, "x"}, y{&log, "y"};
    HEvent<> evt;
    // Count includes a built-in entry, so an event without subscribers reports 1, not 0.
    EXPECT_EQ(evt.Count(), 1);  // the do-nothing callback
    evt.Invoke();               // safe with no subscriber
    EXPECT_TRUE(log.empty());

    evt.Add({&x, &Listener::A});
    evt.Add({&y, &Listener::A});
    evt.Add({&x, &Listener::A});  // moves to the end, not twice
    evt.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"y.A", "x.A"}));

    log.clear();
    // A freshly built callback is enough to remove a method, because object and method decide
    // equality.
    evt.Rem({&y, &Listener::A});
    evt.Rem({&y, &Listener::B});  // never added: nothing happens
    evt.Invoke();
    EXPECT_EQ(log, std::vector<std::string>{"x.A"});

    evt.Reset();
    log.clear();
    evt.Invoke();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(evt.Count(), 1);
}

TEST(HEvent, InvokeWalksTheListAsItWasAtTheStart) {
    std::vector<std::string> log;
    Listener late{&log, "late"};
    HEvent<> evt;
    // Declared before the lambda is assigned, so that the lambda can capture it by reference and
    // remove itself through it.
    HCallback<> self;
    // The first subscriber removes itself and adds another one while the event runs.
    self = HCallback<>([&] {
        log.push_back("first");
        evt.Rem(self);
        evt.Add({&late, &Listener::A});
    });
    evt.Add(self);
    evt.Add({&late, &Listener::B});
    evt.Invoke();
    // late.A was added during this call and has to wait for the next one; late.B still runs
    // although the entry before it was removed.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late.B"}));

    log.clear();
    evt.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"late.B", "late.A"}));
}

// Removing leaves gaps that are compacted away later; through any mix of edits the event calls
// exactly the live subscribers, once each, in the order they were last added.
TEST(HEvent, ManyEditsKeepTheSubscriptionOrder) {
    std::vector<int> calls;
    std::vector<HCallback<>> cbs;
    // Each callback is created once and reused, since a second one made from the same lambda code
    // would not compare equal.
    for (int i = 0; i < 200; ++i) cbs.emplace_back([&calls, i] { calls.push_back(i); });
    HEvent<> evt;
    std::vector<int> model;  // what the event should hold, in order
    const auto add = [&](int i) {
        evt.Add(cbs[size_t(i)]);
        // Erasing first makes adding a present entry a move to the end, and adding an absent one a
        // plain append.
        std::erase(model, i);
        model.push_back(i);
    };
    const auto rem = [&](int i) {
        evt.Rem(cbs[size_t(i)]);
        std::erase(model, i);
    };
    for (int i = 0; i < 200; ++i) add(i);
    for (int i = 0; i < 200; i += 2) rem(i);  // half gaps: compacted
    for (int i = 150; i < 200; ++i) rem(i);
    // Entry 28 shows the mix: removed as even, it comes back here, moves to the end again in the
    // step of 7, and survives the last removal. Entry 13 is moved here and then removed by that
    // last loop.
    for (int i = 10; i < 40; i += 3) add(i);  // re-added ones move to the end
    for (int i = 0; i < 200; i += 7) add(i);
    for (int i = 1; i < 100; i += 4) rem(i);
    calls.clear();
    evt.Invoke();
    EXPECT_EQ(calls, model);
    // The extra one is the do-nothing entry, which the model does not hold.
    EXPECT_EQ(evt.Count(), int(model.size()) + 1);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(evt.Contains(cbs[size_t(i)]), std::find(model.begin(), model.end(), i) != model.end()) << i;
}

TEST(HEvent, PassesArguments) {
    HEvent<float, float> evt;
    std::vector<std::pair<float, float>> got;
    evt.Add(HCallback<float, float>([&got](float a, float b) { got.emplace_back(a, b); }));
    // Two different values, so swapped arguments would show.
    evt.Invoke(0.5f, 0.f);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_pair(0.5f, 0.f));
}
