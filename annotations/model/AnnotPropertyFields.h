#pragma once
// The annotation properties through the dialog seam: the layer writes the
// property model into a dialog's named fields, every item under its own id,
// and the dialog builds its tabs from them; what comes back is read only as
// values into the layer's own model, whose items decide what is locked and
// whose write-back checks each value again.
#include <map>
#include <memory>
#include <string>

#include "annotations/model/AnnotPropertyModel.h"

class CTavroAnnotation;

namespace tavro {

using AnnotPropertyFieldMap = std::map<std::string, std::string>;

// The tabs' layout, each item's kind, caption and lock, and its value.
void WritePropertyFields(const AnnotPropertyModel &model, AnnotPropertyFieldMap &fields);
// The model the fields describe; null when they describe none.
std::unique_ptr<AnnotPropertyModel> PropertyModelFromFields(const AnnotPropertyFieldMap &fields);
// The values of the fields into the items of the same id that are not
// locked; an item without a value field keeps its own.
void ReadPropertyValues(const AnnotPropertyFieldMap &fields, AnnotPropertyModel &model);

// The name of an item's value field.
std::string PropertyValueField(AnnotProperty id);

// The annotation's name in the dialog's title (with the toggle-layer
// names) and in its "Category" row.
std::u16string AnnotPropertyName(const CTavroAnnotation &model, bool withToggleLayer);

// The fields beside the items: the title's name, the category's, and what
// the dialog answers about the default style.
constexpr char kPropertyTitleField[] = "title";
constexpr char kPropertyCategoryField[] = "category";
constexpr char kPropertySetAsDefaultField[] = "setAsDefault";

}  // namespace tavro
