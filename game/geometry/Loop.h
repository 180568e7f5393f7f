#pragma once
// A ring of elements with a current node (the territory boundary's points).
// Built from a sequence, the current node is the last element's, so Next() gives the first.
// Range-for enumerates from the current element, moving the current node, and stops when
// Next() comes back to an element equal to the first one yielded (a duplicate of it ends
// the walk early). After a full walk the current node is the starting one again.
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace game {

template <typename T>
class Loop {
public:
    struct Node {
        T data;
        Node* next = nullptr;
    };

    // A loop never has zero nodes: an empty sequence is a caller's bug and throws.
    template <typename Range>
        requires requires(const Range& r) { r.begin(); r.end(); }
    explicit Loop(const Range& elements) {
        for (const auto& e : elements) append(e);
        if (!_head) throw std::invalid_argument("Loop needs at least one element");
    }
    Loop(std::initializer_list<T> elements) : Loop(std::vector<T>(elements)) {}
    explicit Loop(const T& element) { append(element); }

    Loop(const Loop& other) { copyFrom(other); }
    Loop& operator=(const Loop& other) {
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }
    // A moved-from loop is empty: only assign to it or destroy it.
    Loop(Loop&& other) noexcept
        : _head(std::exchange(other._head, nullptr)), _length(std::exchange(other._length, 0)) {}
    Loop& operator=(Loop&& other) noexcept {
        if (this != &other) {
            clear();
            _head = std::exchange(other._head, nullptr);
            _length = std::exchange(other._length, 0);
        }
        return *this;
    }
    ~Loop() { clear(); }

    int32_t length() const { return _length; }

    const T& Head() const { return _head->data; }

    const T& Next() {
        _head = _head->next;
        return _head->data;
    }

    // Walks at most 2 * length + 1 steps; without a match the current node ends that far on.
    bool IterateTo(const T& t) {
        if (_head->data == t) return true;
        const int64_t steps = 2 * static_cast<int64_t>(_length) + 1;
        for (int64_t i = 0; i < steps; ++i)
            if (Next() == t) return true;
        return false;
    }

    // Links e after the current node and makes it current: repeated inserts append in order.
    void Insert(const T& e) {
        _head->next = new Node{e, _head->next};
        _head = _head->next;
        ++_length;
    }

    template <typename Range>
    void InsertRange(const Range& es) {
        for (const auto& e : es) Insert(e);
    }

    // Unlinks the node after the current one. A single node is returned but kept.
    T Remove() {
        Node* victim = _head->next;
        if (victim == _head) return victim->data;
        _head->next = victim->next;
        T data = std::move(victim->data);
        delete victim;
        --_length;
        return data;
    }

    class Iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        explicit Iterator(Loop* loop) : loop_(loop), first_(loop->Head()) {}

        const T& operator*() const { return loop_->Head(); }
        const T* operator->() const { return &loop_->Head(); }
        Iterator& operator++() {
            if (loop_->Next() == first_) loop_ = nullptr;
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return loop_ == nullptr; }

    private:
        Loop* loop_ = nullptr;
        T first_{};
    };

    Iterator begin() { return Iterator(this); }
    std::default_sentinel_t end() { return {}; }

private:
    void append(const T& e) {
        Node* node = new Node{e, nullptr};
        if (!_head) {
            node->next = node;
        } else {
            node->next = _head->next;  // the first node
            _head->next = node;
        }
        _head = node;
        ++_length;
    }

    void copyFrom(const Loop& other) {
        if (!other._head) return;
        // Start after the current node so that the copy's current node is the same element.
        const Node* n = other._head->next;
        for (int32_t i = 0; i < other._length; ++i, n = n->next) append(n->data);
    }

    void clear() {
        if (!_head) return;
        Node* n = _head->next;
        _head->next = nullptr;
        while (n) {
            Node* next = n->next;
            delete n;
            n = next;
        }
        _head = nullptr;
        _length = 0;
    }

    Node* _head = nullptr;  // the current node
    int32_t _length = 0;    // nodes in the ring
};

} // namespace game
