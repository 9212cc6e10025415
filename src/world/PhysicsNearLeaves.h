// The leaves of a compound's child tree near a box, kept from step to step.
//
// The box-against-compound and box-set pair algorithms ask a compound's child
// tree, every step and for every box, which children's bounds meet the box's.
// A box at rest or drifting asks the same question again and again, and walking
// a chunk's tree of hundreds of children costs more than the contact test that
// follows. Here each box (a numbered entry) keeps the leaves that meet a reach
// somewhat larger than its bounds. While its bounds stay inside that reach, the
// answer is those leaves filtered by the same overlap test the tree's walk makes
// at a leaf; once they leave it, the tree is walked again for a new reach.
//
// The answer is exactly the tree walk's, leaf for leaf and in its order: a
// parent's volume holds its children's, so the walk reaches every leaf that
// meets the bounds, and it meets them in the tree's fixed depth-first order,
// which the kept list has too.
//
// The kept leaves belong to one tree: `reset` when the tree may have changed.
// Included only by the wrapper's own .cpp files in src/world/.
#pragma once

#include <cstddef>
#include <vector>

#include <xmmintrin.h>

#include <btBulletCollisionCommon.h>

class NearLeaves {
public:
    // How far a new reach goes beyond the bounds asked: a box drifting or
    // settling keeps its list for many steps, a falling one walks the tree anew.
    static constexpr btScalar kReach = btScalar(0.08);

    // Forgets every entry; the next question of each walks the tree.
    void reset() {
        first_ = Entry{};
        more_.clear();
        leaves_.clear();
        live_ = 0;
        tree_ = nullptr;
    }

    // Calls visit(child) with the child index of each leaf of `tree` whose
    // volume meets `bounds`, in the order of the tree's own walk.
    template <class Visit>
    void collide(const btDbvt* tree, int entry, const btDbvtVolume& bounds, Visit&& visit) {
        if (tree != tree_) {
            reset();
            tree_ = tree;
        }
        if (entry < 0 || tree->m_root == nullptr) return;
        Entry& kept = entryAt(entry);
        if (!kept.valid || !kept.reach.Contain(bounds)) gather(tree, kept, bounds);
        const Leaf* leaf = leaves_.data() + kept.first;
        // The tree walk's overlap test (`Intersect`: every min at most the
        // other's max, every max at least its min), three axes in one go.
        const __m128 lo = _mm_loadu_ps(bounds.Mins().m_floats);
        const __m128 hi = _mm_loadu_ps(bounds.Maxs().m_floats);
        for (int i = 0; i < kept.count; ++i) {
            const __m128 min = _mm_loadu_ps(leaf[i].volume.Mins().m_floats);
            const __m128 max = _mm_loadu_ps(leaf[i].volume.Maxs().m_floats);
            if ((_mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(min, hi), _mm_cmpge_ps(max, lo))) & 7) == 7)
                visit(leaf[i].child);
        }
    }

private:
    // A leaf as the walk tests it: its volume and the child it stands for.
    struct Leaf {
        btDbvtVolume volume;
        int child = 0;
    };

    struct Entry {
        btDbvtVolume reach;
        size_t first = 0;
        int count = 0;
        bool valid = false;
    };

    struct Gather : btDbvt::ICollide {
        std::vector<Leaf>& out;
        explicit Gather(std::vector<Leaf>& o) : out(o) {}
        void Process(const btDbvtNode* leaf) override { out.push_back(Leaf{leaf->volume, leaf->dataAsInt}); }
    };

    // The first entry sits in place: a box against a compound asks only that one.
    Entry& entryAt(int entry) {
        if (entry == 0) return first_;
        const size_t at = static_cast<size_t>(entry) - 1;
        if (at >= more_.size()) more_.resize(at + 1);
        return more_[at];
    }

    void gather(const btDbvt* tree, Entry& kept, const btDbvtVolume& bounds) {
        // Lists given up by their entries are dropped once they outweigh the live ones.
        if (kept.valid) live_ -= static_cast<size_t>(kept.count);
        kept.valid = false;
        if (leaves_.size() > 2 * live_ + 64) compact();
        const btVector3 widen(kReach, kReach, kReach);
        ATTRIBUTE_ALIGNED16(btDbvtVolume) reach = btDbvtVolume::FromMM(bounds.Mins() - widen, bounds.Maxs() + widen);
        kept.reach = reach;
        kept.first = leaves_.size();
        // One walk stack per thread: the algorithms live in the dispatcher's pool,
        // whose elements leave no room for one each.
        [[gnu::tls_model("initial-exec")]] thread_local btNodeStack stack;
        Gather gatherer(leaves_);
        tree->collideTVNoStackAlloc(tree->m_root, reach, stack, gatherer);
        kept.count = static_cast<int>(leaves_.size() - kept.first);
        kept.valid = true;
        live_ += static_cast<size_t>(kept.count);
    }

    void compact() {
        std::vector<Leaf> packed;
        packed.reserve(live_);
        auto pack = [&](Entry& kept) {
            if (!kept.valid) return;
            const size_t first = packed.size();
            packed.insert(packed.end(), leaves_.begin() + static_cast<std::ptrdiff_t>(kept.first),
                          leaves_.begin() + static_cast<std::ptrdiff_t>(kept.first) + kept.count);
            kept.first = first;
        };
        pack(first_);
        for (Entry& kept : more_) pack(kept);
        leaves_.swap(packed);
    }

    Entry first_;
    std::vector<Entry> more_;  // entries 1, 2, ...
    std::vector<Leaf> leaves_;  // the entries' lists, each one run
    size_t live_ = 0;           // leaves in the entries' current lists
    const btDbvt* tree_ = nullptr;
};
