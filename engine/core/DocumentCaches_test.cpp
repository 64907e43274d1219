#include "core/DocumentCaches.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using tavro::DocCacheSlot;
using tavro::DocumentCache;
using tavro::DocumentCacheSlots;

// What the probes saw: the order they were destroyed in, and what a value
// released during each destruction would find in the slots.
struct ProbeLog {
    DocumentCacheSlots *slots = nullptr;
    std::vector<DocCacheSlot> released;
    std::vector<bool> ownSlotFound;
    std::vector<bool> fontsFound;
    std::vector<bool> xObjectsFound;  // never made
    std::vector<int32_t> forgotten;
};
ProbeLog *gLog = nullptr;

template <DocCacheSlot slot>
class Probe final : public DocumentCache {
public:
    static std::unique_ptr<DocumentCache> make() { return std::make_unique<Probe>(); }

    ~Probe() override {
        gLog->released.push_back(slot);
        gLog->ownSlotFound.push_back(gLog->slots->get(slot, make) != nullptr);
        gLog->fontsFound.push_back(gLog->slots->get(DocCacheSlot::Fonts, Probe<DocCacheSlot::Fonts>::make) != nullptr);
        gLog->xObjectsFound.push_back(gLog->slots->get(DocCacheSlot::XObjects, Probe<DocCacheSlot::XObjects>::make) !=
                                      nullptr);
    }
    void forgetEdited(ObjRef ref) override { gLog->forgotten.push_back(ref.num); }
};

template <DocCacheSlot slot>
DocumentCache *Get(DocumentCacheSlots *slots) {
    return slots->get(slot, Probe<slot>::make);
}

TEST(DocumentCaches, SlotsAreMadeOnceAndReleasedInSlotOrder) {
    ProbeLog log;
    gLog = &log;
    {
        DocumentCacheSlots slots;
        log.slots = &slots;
        // Made out of slot order; a second look-up finds the same cache.
        DocumentCache *renditions = Get<DocCacheSlot::Renditions>(&slots);
        DocumentCache *colorSpaces = Get<DocCacheSlot::ColorSpaces>(&slots);
        DocumentCache *fonts = Get<DocCacheSlot::Fonts>(&slots);
        DocumentCache *opLists = Get<DocCacheSlot::OpLists>(&slots);
        EXPECT_EQ(Get<DocCacheSlot::Fonts>(&slots), fonts);
        EXPECT_EQ(Get<DocCacheSlot::OpLists>(&slots), opLists);
        EXPECT_NE(renditions, colorSpaces);

        // An edit reaches every cache made so far, and only those.
        slots.forgetEdited(ObjRef{7, 0});
        EXPECT_EQ(log.forgotten.size(), 4u);

        // What the table does first: the caches before Functions, in order.
        slots.releaseBefore(DocCacheSlot::Functions);
        const std::vector<DocCacheSlot> first = {DocCacheSlot::OpLists, DocCacheSlot::Fonts, DocCacheSlot::ColorSpaces};
        EXPECT_EQ(log.released, first);
        EXPECT_EQ(Get<DocCacheSlot::Renditions>(&slots), renditions);
        EXPECT_EQ(Get<DocCacheSlot::OpLists>(&slots), nullptr);
    }
    const std::vector<DocCacheSlot> all = {DocCacheSlot::OpLists, DocCacheSlot::Fonts, DocCacheSlot::ColorSpaces,
                                           DocCacheSlot::Renditions};
    EXPECT_EQ(log.released, all);
    // A cache being destroyed is no longer found; the later ones still are
    // (fonts while the lists go); nothing is made once release has begun.
    EXPECT_EQ(log.ownSlotFound, std::vector<bool>(4, false));
    EXPECT_EQ(log.fontsFound, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(log.xObjectsFound, std::vector<bool>(4, false));
    gLog = nullptr;
}

}  // namespace
