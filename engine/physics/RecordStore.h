#pragma once
// Records whose addresses never change as more are added, like a deque, but indexed with a
// shift and a mask: the physics world looks records up by slot on every pair and query.
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

template <typename T, size_t kChunkBits = 8>
class RecordStore {
public:
    static constexpr size_t kChunk = size_t(1) << kChunkBits;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](size_t i) { return (*chunks_[i >> kChunkBits])[i & (kChunk - 1)]; }
    const T& operator[](size_t i) const { return (*chunks_[i >> kChunkBits])[i & (kChunk - 1)]; }

    // A record in its default state at the end.
    T& emplace_back() {
        if (size_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique<std::array<T, kChunk>>());
        return (*this)[size_++];
    }

    template <typename Store, typename Ref>
    class Iter {
    public:
        Iter(Store* s, size_t i) : s_(s), i_(i) {}
        Ref operator*() const { return (*s_)[i_]; }
        Iter& operator++() {
            ++i_;
            return *this;
        }
        bool operator!=(const Iter& o) const { return i_ != o.i_; }

    private:
        Store* s_;
        size_t i_;
    };
    using iterator = Iter<RecordStore, T&>;
    using const_iterator = Iter<const RecordStore, const T&>;

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

private:
    std::vector<std::unique_ptr<std::array<T, kChunk>>> chunks_;
    size_t size_ = 0;
};

} // namespace engine
