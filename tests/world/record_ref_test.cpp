// References between records read as gone once their record is deleted.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "world/RecordRef.h"

namespace {

struct Sample {
    RecordLife life;
    int value = 0;
};

// The sweep frees records far from where refs are read; out of line here too,
// so the compiler does not take the test's deliberate stale read for a bug.
[[gnu::noinline]] void sweep(std::unique_ptr<Sample>& record) { record.reset(); }
[[gnu::noinline]] void grow(std::vector<Sample>& records) { records.resize(64); }

}  // namespace

TEST(RecordRef, ReadsGoneAfterTheRecordIsDeleted) {
    auto record = std::make_unique<Sample>();
    record->value = 7;
    const Ref<Sample> ref(record.get());
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->value, 7);
    EXPECT_TRUE(ref.refersTo(record.get()));
    sweep(record);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST(RecordRef, ANewRecordAtTheSameAddressIsNotTheOldOne) {
    // Reuse the same storage for a second record.
    alignas(Sample) unsigned char storage[sizeof(Sample)];
    Sample* first = new (storage) Sample;
    const Ref<Sample> ref(first);
    first->~Sample();
    Sample* second = new (storage) Sample;
    EXPECT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    EXPECT_FALSE(ref.refersTo(second));
    EXPECT_EQ(ref.get(), nullptr);
    second->~Sample();
}

TEST(RecordRef, CopiesAreOtherRecordsAndMovedOutRecordsReadGone) {
    Sample original;
    const Sample copy = original;
    const Ref<Sample> toOriginal(&original);
    EXPECT_FALSE(toOriginal.refersTo(&copy));

    // A record moved by a growing vector is a new record; refs to the old slot read gone.
    std::vector<Sample> byValue(1);
    const Ref<Sample> toElement(&byValue[0]);
    grow(byValue);
    EXPECT_EQ(toElement.get(), nullptr);

    Ref<Sample> empty;
    EXPECT_FALSE(empty);
    Ref<Sample> reset(&original);
    reset.reset();
    EXPECT_FALSE(reset);
}
