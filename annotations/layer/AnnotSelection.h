#pragma once
// The annotation layer's selection: the selected models with the model
// index each had when it was selected, and the annotation numbers in the
// order of selection (the last one is the primary selection). Both always
// describe the same set; a model is in it at most once.
#include <cstdint>
#include <vector>

class CTavroAnnotation;

namespace tavro {

class AnnotSelection {
public:
    struct Entry {
        CTavroAnnotation *model = nullptr;
        int index = -1;
    };

    bool empty() const { return entries_.empty(); }
    int size() const { return int(entries_.size()); }
    bool contains(const CTavroAnnotation *model) const;
    // False when the model was in already.
    bool add(CTavroAnnotation *model, int index);
    // False when it was not in.
    bool remove(const CTavroAnnotation *model);
    void clear();

    // The models in the order they were selected (the primary last).
    const std::vector<Entry> &entries() const { return entries_; }
    // The annotation numbers in selection order.
    const std::vector<uint32_t> &order() const { return order_; }
    // The model whose number stands at that position of the order; any
    // position outside it means the last one; null when none has it.
    CTavroAnnotation *at(int position) const;
    CTavroAnnotation *primary() const { return at(-1); }
    // Primary first, then from the latest to the earliest: the order in
    // which handle hits are tried.
    std::vector<CTavroAnnotation *> primaryFirst() const;

private:
    std::vector<Entry> entries_;
    std::vector<uint32_t> order_;
};

}  // namespace tavro
