#pragma once
// A list of game objects of one kind (the world's buildings, units, bridges),
// in insertion order. Core only knows the kinds by name, so the list stores
// base pointers and hands out the kind's pointers: code of the folder that
// defines the kind reads and writes it as a list of that kind, while core
// walks the base pointers (objects()) and asks them the IGameObj kind
// queries. The kind must derive from IGameObj; the conversions compile only
// where the kind is complete, which is exactly where they are used.
//
// The list owns nothing; who releases what is said where a list is declared.

#include <cstddef>
#include <iterator>
#include <vector>

#include "core/IGameObj.h"

template <class T>
class ObjectList {
public:
    using Storage = std::vector<IGameObj*>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;

        const_iterator() = default;
        explicit const_iterator(Storage::const_iterator it) : it_(it) {}
        T* operator*() const { return static_cast<T*>(*it_); }
        T* operator[](difference_type n) const { return static_cast<T*>(it_[n]); }
        const_iterator& operator++() {
            ++it_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(it_++); }
        const_iterator& operator--() {
            --it_;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(it_--); }
        const_iterator& operator+=(difference_type n) {
            it_ += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n) {
            it_ -= n;
            return *this;
        }
        const_iterator operator+(difference_type n) const { return const_iterator(it_ + n); }
        const_iterator operator-(difference_type n) const { return const_iterator(it_ - n); }
        difference_type operator-(const const_iterator& o) const { return it_ - o.it_; }
        bool operator==(const const_iterator& o) const { return it_ == o.it_; }
        bool operator!=(const const_iterator& o) const { return it_ != o.it_; }
        bool operator<(const const_iterator& o) const { return it_ < o.it_; }
        bool operator>(const const_iterator& o) const { return it_ > o.it_; }
        bool operator<=(const const_iterator& o) const { return it_ <= o.it_; }
        bool operator>=(const const_iterator& o) const { return it_ >= o.it_; }
        Storage::const_iterator base() const { return it_; }

    private:
        Storage::const_iterator it_;
    };
    using iterator = const_iterator;

    void push_back(T* obj) { items_.push_back(obj); }
    // Removes every entry of the object, keeping the others in order; answers
    // whether there was one.
    bool remove(const T* obj) {
        const IGameObj* target = obj;
        const std::size_t before = items_.size();
        Storage kept;
        kept.reserve(before);
        for (IGameObj* item : items_)
            if (item != target) kept.push_back(item);
        items_.swap(kept);
        return items_.size() != before;
    }
    const_iterator erase(const_iterator position) { return const_iterator(items_.erase(position.base())); }
    bool contains(const T* obj) const {
        const IGameObj* target = obj;
        for (const IGameObj* item : items_)
            if (item == target) return true;
        return false;
    }
    void clear() { items_.clear(); }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T* operator[](std::size_t i) const { return static_cast<T*>(items_[i]); }
    T* front() const { return static_cast<T*>(items_.front()); }
    T* back() const { return static_cast<T*>(items_.back()); }
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }

    // A copy to walk while the list may change (a unit that dies during its
    // tick leaves the list).
    std::vector<T*> snapshot() const {
        std::vector<T*> copy;
        copy.reserve(items_.size());
        for (IGameObj* item : items_) copy.push_back(static_cast<T*>(item));
        return copy;
    }
    // The base pointers, for core code that knows only IGameObj.
    const Storage& objects() const { return items_; }

private:
    Storage items_;
};
