// References between game records that can never dangle.
//
// The rule: a record that other records point at (a person, an animal, a voxel
// object, a vehicle, a boat, a rope, a grab...) is owned by exactly one World
// list, through a std::unique_ptr, and carries a `RecordLife` member named
// `life`. Every other holder keeps a `Ref<T>` instead of a raw pointer. Removal
// is two-phase: the owner marks the record (its own `destroyed` flag), code that
// meets a marked record leaves it alone, and the end-of-frame sweep deletes it.
// From that moment every `Ref` to it reads as null: no list has to be searched
// and cleared, and a new record built at the same address never passes a check
// meant for the old one, because its life is a new one.
//
// Physics bodies follow the same idea through their own ids (see Physics.h):
// a stale BodyId answers neutral values and is never taken for a newer body.
#pragma once

#include <cstddef>
#include <memory>

class RecordLife {
public:
    RecordLife() : token_(std::make_shared<char>(0)) {}
    // A copy is another record with a life of its own; assignment keeps ours.
    RecordLife(const RecordLife&) : RecordLife() {}
    RecordLife& operator=(const RecordLife&) { return *this; }

    std::weak_ptr<const char> watch() const { return token_; }

private:
    std::shared_ptr<char> token_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(T* record) : record_(record) {
        if (record) life_ = record->life.watch();
    }

    // The record, or null once it was deleted.
    T* get() const { return life_.expired() ? nullptr : record_; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool refersTo(const T* record) const { return record != nullptr && get() == record; }
    void reset() {
        record_ = nullptr;
        life_.reset();
    }

private:
    T* record_ = nullptr;  // never handed out once the life has ended
    std::weak_ptr<const char> life_;
};
