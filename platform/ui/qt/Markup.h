#pragma once
// The markup of message bars and markup labels, a small subset of XAML:
// StackPanel (Orientation), TextBlock (Padding, Foreground, FontWeight,
// FontStyle), Run, Bold, Italic, Underline, Hyperlink (NavigateUri),
// LineBreak and Image (Source: a bitmap resource number), turned into Qt
// rich text. Unknown elements keep their text; markup that is not well
// formed is shown as plain text.
#include <QString>

namespace plat {

// Rich text for QTextDocument; images become <img src="markup:N">.
QString MarkupToRichText(const QString &markup);
// The URL an Image of resource number n is given.
QString MarkupImageUrl(int n);

}  // namespace plat
