#pragma once
// Pages that real-world files showed to be drawn wrongly, each reduced to
// the one feature at fault: CID fonts through non-identity CMaps, office
// fonts that are named but not embedded, invisible Type 3 text, paths
// inside text objects, format 12 character maps, damaged embedded
// TrueType, thin lines under unequal scales, zero-area rectangles, tiling
// patterns of tiny cells, knockout groups holding non-isolated groups,
// soft-mask backdrops, banded axial shadings,
// large soft masks, JPEG 2000 alpha channels, CMYK components beyond 0..1,
// page sizes in UserUnit and empty boxes. The devices' tests draw them
// against the reference renderer.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ImageCompare.h"
#include "support/engine/RenderFixtures.h"

namespace tavro::test {

// A fault page with the tolerance it is compared within.
struct FaultPage {
    FaultPage(RenderFixture p, ImageTolerance t, bool substitute = false, std::string reference = {})
        : page(std::move(p)), tolerance(t), substituteFace(substitute), referencePdf(std::move(reference)) {}
    RenderFixture page;
    ImageTolerance tolerance;
    // Text in a substitute face (ours metric-compatible, the reference's
    // another design) is compared on blocks of a twenty-fourth of an inch.
    bool substituteFace = false;
    // When set, the reference draws this document in place of the page:
    // the page's feature made plain where both references get it wrong.
    std::string referencePdf;
    // Structure finer than a pixel (cells of a pixel or two, placed at
    // other fractions by each renderer) is compared on the blocks of
    // substituted text.
    bool onBlocks = false;
    // The GDI+-layer device's tolerance where it draws the feature more
    // simply than the raster device does (unset: the page's).
    std::optional<ImageTolerance> layerTolerance;
};

// Blocks of a twenty-fourth of an inch, as pixels at a resolution.
int SubstituteBlock(int dpi);

std::vector<FaultPage> FaultPages();

// The image decoders' pages (JBIG2 refinement, JPEG 2000 tiles), which
// FaultPages adds.
void AddDecoderFaultPages(std::vector<FaultPage> &pages);
// Fields and free text without appearance streams, which FaultPages adds.
void AddFormFaultPages(std::vector<FaultPage> &pages);
// The devices' own drawing (thin image masks and lines, transfer functions
// over images, a CMYK soft mask's backdrop), which FaultPages adds.
void AddDeviceFaultPages(std::vector<FaultPage> &pages);

// An engine configuration as the application writes it at start-up: the
// program's CMaps and CID-to-Unicode lists from the source tree, and its
// minimum line width.
std::string ProgramResourceConfig();

// DejaVu Sans Mono with its character maps replaced by one (3,1) table of
// format 12 for the printable ASCII codes; empty when the font is missing.
std::string MonoFontWithFormat12Cmap();

// "Hello World" in a CID font whose program is an OpenType font with
// CID-keyed CFF outlines (Nimbus Sans made CID-keyed by fontTools, its
// character map dropped), with a ToUnicode map; empty when fontTools or the
// font is missing.
std::string OpenTypeCffCidPage();

}  // namespace tavro::test
