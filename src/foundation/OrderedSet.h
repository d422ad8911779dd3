#pragma once
// Distinct elements in the order they were first added.

#include <cstddef>
#include <functional>
#include <unordered_set>
#include <vector>

namespace orvella {

template <typename T, typename Hash = std::hash<T>, typename Eq = std::equal_to<T>> class OrderedSet {
public:
    OrderedSet() = default;

    // Adds each element that is not yet a member, in the sequence's order. An element repeated
    // within the sequence is added once.
    template <typename Range> void append(const Range& elements) {
        for (const T& e : elements)
            if (set_.insert(e).second) array_.push_back(e);
    }
    void append(std::initializer_list<T> elements) { append<std::initializer_list<T>>(elements); }

    void reset() {
        set_.clear();
        array_.clear();
    }

    std::size_t count() const { return array_.size(); }
    bool empty() const { return array_.empty(); }
    bool contains(const T& e) const { return set_.count(e) != 0; }
    const T& operator[](std::size_t i) const { return array_[i]; }
    const std::vector<T>& elements() const { return array_; }

    auto begin() const { return array_.begin(); }
    auto end() const { return array_.end(); }

private:
    std::unordered_set<T, Hash, Eq> set_;
    std::vector<T> array_;
};

} // namespace orvella
