#pragma once

#include <memory>
#include <vector>

namespace tavro {

// A vector of owners walked as plain pointers (range-for), without a copy.
template <class T>
class OwnedPointers {
public:
    using Owners = std::vector<std::unique_ptr<T>>;

    class iterator {
    public:
        explicit iterator(typename Owners::const_iterator atA) : at(atA) {}
        T *operator*() const { return at->get(); }
        iterator &operator++() {
            ++at;
            return *this;
        }
        bool operator!=(const iterator &other) const { return at != other.at; }

    private:
        typename Owners::const_iterator at;
    };

    explicit OwnedPointers(const Owners &ownersA) : owners(ownersA) {}
    iterator begin() const { return iterator(owners.begin()); }
    iterator end() const { return iterator(owners.end()); }

private:
    const Owners &owners;
};

}  // namespace tavro
