#include "annotations/layer/AnnotSelection.h"

#include <algorithm>

#include "annotations/model/CTavroAnnotation.h"

namespace tavro {

bool AnnotSelection::contains(const CTavroAnnotation *model) const {
    return std::any_of(entries_.begin(), entries_.end(), [model](const Entry &e) { return e.model == model; });
}

bool AnnotSelection::add(CTavroAnnotation *model, int index) {
    if (!model || contains(model)) return false;
    entries_.push_back({model, index});
    order_.push_back(uint32_t(model->annotNumber));
    return true;
}

bool AnnotSelection::remove(const CTavroAnnotation *model) {
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [model](const Entry &e) { return e.model == model; });
    if (it == entries_.end()) return false;
    const uint32_t number = uint32_t(model->annotNumber);
    entries_.erase(it);
    // Every entry of its number goes; another selected model of the same
    // number (a copy without a PDF object, say) keeps one.
    order_.erase(std::remove(order_.begin(), order_.end(), number), order_.end());
    for (const Entry &e : entries_)
        if (uint32_t(e.model->annotNumber) == number) order_.push_back(number);
    return true;
}

void AnnotSelection::clear() {
    entries_.clear();
    order_.clear();
}

CTavroAnnotation *AnnotSelection::at(int position) const {
    if (order_.empty()) return nullptr;
    if (position < 0 || position >= int(order_.size())) position = int(order_.size()) - 1;
    const uint32_t number = order_[size_t(position)];
    for (const Entry &e : entries_)
        if (uint32_t(e.model->annotNumber) == number) return e.model;
    return nullptr;
}

std::vector<CTavroAnnotation *> AnnotSelection::primaryFirst() const {
    std::vector<CTavroAnnotation *> out;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) out.push_back(it->model);
    if (CTavroAnnotation *p = primary()) {
        out.erase(std::remove(out.begin(), out.end(), p), out.end());
        out.insert(out.begin(), p);
    }
    return out;
}

}  // namespace tavro
