#include "ui/qt/Markup.h"

#include <QColor>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <vector>

namespace plat {
namespace {

// About how many pixels a non-breaking space is wide.
constexpr int kPixelsPerSpace = 4;
// Markup comes from string tables and documents; nesting deeper than this is refused.
constexpr int kMaxDepth = 64;

QString Spaces(int pixels) {
    QString s;
    for (int i = 0; i < pixels / kPixelsPerSpace; ++i) s += "&nbsp;";
    return s;
}

// "l, t, r, b" or "all"; left and right in pixels.
std::pair<int, int> HorizontalPadding(const QString &padding) {
    const QStringList parts = padding.split(',', Qt::SkipEmptyParts);
    if (parts.size() == 4) return {parts[0].trimmed().toInt(), parts[2].trimmed().toInt()};
    if (parts.size() == 2 || parts.size() == 1) {
        const int h = parts[0].trimmed().toInt();
        return {h, h};
    }
    return {0, 0};
}

QString CssColor(const QString &xaml) {
    const QColor c = QColor::fromString(xaml.trimmed());
    return c.isValid() ? c.name(QColor::HexRgb) : QString();
}

QString StyleOf(const QXmlStreamAttributes &a) {
    QStringList css;
    const QString color = CssColor(a.value("Foreground").toString());
    if (!color.isEmpty()) css << "color:" + color;
    if (a.value("FontWeight").compare(QLatin1String("Bold"), Qt::CaseInsensitive) == 0) css << "font-weight:bold";
    if (a.value("FontStyle").compare(QLatin1String("Italic"), Qt::CaseInsensitive) == 0) css << "font-style:italic";
    const int size = a.value("FontSize").toInt();
    if (size > 0) css << QString("font-size:%1px").arg(size);
    return css.join(';');
}

}  // namespace

QString MarkupImageUrl(int n) { return QString("markup:%1").arg(n); }

QString MarkupToRichText(const QString &markup) {
    QXmlStreamReader xml(markup);
    QString out;
    // What closes each open element, and whether a panel stacks vertically.
    std::vector<QString> closers;
    std::vector<bool> vertical{false};
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (closers.size() >= size_t(kMaxDepth)) {
                xml.raiseError("nested too deep");
                break;
            }
            const QString name = xml.name().toString();
            const QXmlStreamAttributes a = xml.attributes();
            QString open, close;
            const bool inVertical = vertical.back();
            if (name == "StackPanel") {
                vertical.push_back(a.value("Orientation").compare(QLatin1String("Vertical"), Qt::CaseInsensitive) == 0);
            } else if (name == "TextBlock" || name == "Run") {
                const auto [left, right] = HorizontalPadding(a.value("Padding").toString());
                const QString style = StyleOf(a);
                open = Spaces(left) + (style.isEmpty() ? "<span>" : "<span style=\"" + style + "\">");
                close = "</span>" + Spaces(right);
                if (name == "Run" && a.hasAttribute("Text")) open += a.value("Text").toString().toHtmlEscaped();
            } else if (name == "Bold") {
                open = "<b>", close = "</b>";
            } else if (name == "Italic") {
                open = "<i>", close = "</i>";
            } else if (name == "Underline") {
                open = "<u>", close = "</u>";
            } else if (name == "Hyperlink") {
                const QString uri = a.value("NavigateUri").toString();
                open = "<a href=\"" + (uri.isEmpty() ? QString("#") : uri.toHtmlEscaped()) + "\">";
                close = "</a>";
            } else if (name == "LineBreak") {
                open = "<br/>";
            } else if (name == "Image") {
                bool ok = false;
                const int n = a.value("Source").toInt(&ok);
                if (ok) open = "<img src=\"" + MarkupImageUrl(n) + "\" style=\"vertical-align:middle\"/>";
            }
            if (inVertical && name != "LineBreak") {
                open = "<div>" + open;
                close += "</div>";
            }
            out += open;
            closers.push_back(close);
            if (name != "StackPanel") vertical.push_back(false);  // its children flow inline
        } else if (token == QXmlStreamReader::EndElement) {
            if (closers.empty()) break;
            out += closers.back();
            closers.pop_back();
            vertical.pop_back();
        } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) {
            // Tabs and line breaks between elements are layout of the source only.
            // Runs of blanks become one, but a blank at either end stays: it
            // separates this text from the element beside it.
            QString text = xml.text().toString();
            text.replace(QRegularExpression("\\s+"), " ");
            out += text.toHtmlEscaped();
        }
    }
    if (xml.hasError()) return markup.toHtmlEscaped();
    return out;
}

}  // namespace plat
