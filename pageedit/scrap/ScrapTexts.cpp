#include "pageedit/scrap/ScrapTexts.h"

#include "tavro/ResourceStrings.h"

namespace tavro {

std::string ScrapText(int id) {
    const char *text = FindResourceString(id);
    return text ? text : "";
}

}  // namespace tavro
