/*
 * Checks when reference-counted objects die. A new object starts with one reference, which belongs
 * to its creator: autorelease hands it to the pool, drain gives it up, and retain or a RefPtr adds
 * further ones. Probe reports its destruction through a counter owned by the test, while weak
 * references and the live counts are read before and after. The pool and the live counts are
 * shared across tests, so each test must release or drain what it makes.
 */
#include <gtest/gtest.h>

#include "engine/Ref.h"

namespace {

struct Probe : eng::Ref {
    // The counter is borrowed and must outlive the probe; with null, destruction goes uncounted.
    explicit Probe(int* destroyed = nullptr) : destroyed_(destroyed) {}
    ~Probe() override {
        if (destroyed_) ++*destroyed_;
    }
    // Lets a test choose whether makeObject sees a failed init.
    bool init(bool ok = true) { return ok; }
    int* destroyed_;
};

struct OtherProbe : eng::Ref {};

TEST(RefTest, PoolDropsTheCreatorsReferenceUnlessRetained) {
    int destroyed = 0;
    auto* kept = new Probe(&destroyed);
    auto* dropped = new Probe(&destroyed);
    kept->autorelease();
    dropped->autorelease();
    // The count is now 2, so the drain leaves one reference on this object, while the other falls
    // from 1 to 0 and dies.
    kept->retain();
    eng::AutoreleasePool::drain();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(kept->referenceCount(), 1u);
    kept->release();
    EXPECT_EQ(destroyed, 2);
}

// A destructor that pools another object must not leave it behind.
TEST(RefTest, DrainReleasesObjectsPooledWhileDraining) {
    struct Chain : eng::Ref {
        ~Chain() override { (new Probe(counter))->autorelease(); }
        // Read only in the destructor, so it must be set before the last release.
        int* counter = nullptr;
    };
    int destroyed = 0;
    auto* chain = new Chain();
    chain->counter = &destroyed;
    chain->autorelease();
    // Destroying the chain adds a probe to the pool in mid-drain, and this same call must release
    // that one too.
    eng::AutoreleasePool::drain();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(eng::AutoreleasePool::size(), 0u);
}

TEST(RefTest, MakeObjectGivesNoneWhenInitFailsAndLeaksNothing) {
    // Counts are compared with a starting value because other objects may already be alive.
    std::size_t before = eng::LiveObjects::total();
    EXPECT_EQ(eng::makeObject<Probe>(false), nullptr);
    EXPECT_EQ(eng::LiveObjects::total(), before);
    Probe* made = eng::makeObject<Probe>(true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(eng::LiveObjects::total(), before + 1);
    // The made object was never released by hand: its one reference sits in the pool, and this
    // drops it.
    eng::AutoreleasePool::drain();
    EXPECT_EQ(eng::LiveObjects::total(), before);
}

TEST(RefTest, WeakRefReadsAsGoneOnceTheObjectIsDestroyed) {
    auto* probe = new Probe();
    eng::WeakRef<Probe> weak(probe);
    eng::WeakRef<Probe> copy = weak;
    EXPECT_EQ(weak.get(), probe);
    // The weak references hold no count, so this single release destroys the probe.
    probe->release();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_TRUE(eng::WeakRef<Probe>().expired());
}

TEST(RefTest, RefPtrHoldsOneReferencePerOwner) {
    int destroyed = 0;
    auto* probe = new Probe(&destroyed);
    {
        eng::RefPtr<Probe> a(probe);
        eng::RefPtr<Probe> b = a;
        // The creator, a and b hold one each. The move below passes b's reference on, so the count
        // stays at 3 and b is left empty.
        EXPECT_EQ(probe->referenceCount(), 3u);
        eng::RefPtr<Probe> c = std::move(b);
        EXPECT_EQ(probe->referenceCount(), 3u);
        EXPECT_FALSE(b);
    }
    EXPECT_EQ(probe->referenceCount(), 1u);
    probe->release();
    EXPECT_EQ(destroyed, 1);
}

TEST(RefTest, LiveObjectsCountsByMostDerivedType) {
    std::size_t probes = eng::LiveObjects::count("(anonymous namespace)::Probe");
    auto* a = new Probe();
    auto* b = new OtherProbe();
    EXPECT_EQ(eng::LiveObjects::count("(anonymous namespace)::Probe"), probes + 1);
    // No other test here makes an OtherProbe, so its count is absolute, while Probe is measured
    // against a starting value.
    EXPECT_EQ(eng::LiveObjects::count("(anonymous namespace)::OtherProbe"), 1u);
    a->release();
    b->release();
    EXPECT_EQ(eng::LiveObjects::count("(anonymous namespace)::Probe"), probes);
}

}  // namespace
