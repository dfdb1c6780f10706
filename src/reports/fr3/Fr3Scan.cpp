/*
 * Reads raw report text with plain string searches, before any parser has run. One function pulls
 * the encoding name out of the XML declaration; the other hops from "<" to "<" in a single pass,
 * tracking the nesting depth, and returns a message at the first limit exceeded. Neither keeps
 * state between calls.
 */
#include "reports/fr3/Fr3Scan.h"

namespace reports::fr3 {

namespace {

bool EndsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

} // namespace

std::string DeclaredEncoding(std::string_view text)
{
    // The declaration has to start at the first byte, so a caller strips a byte order mark
    // beforehand.
    if (text.substr(0, 5) != "<?xml")
        return {};
    const std::size_t end = text.find("?>");
    const std::string_view declaration = text.substr(0, end);
    const std::size_t key = declaration.find("encoding");
    if (key == std::string_view::npos)
        return {};
    std::size_t at = declaration.find_first_of("\"'", key);
    if (at == std::string_view::npos)
        return {};
    const char quote = declaration[at];
    const std::size_t close = declaration.find(quote, at + 1);
    if (close == std::string_view::npos)
        return {};
    return std::string(declaration.substr(at + 1, close - at - 1));
}

std::string ScanStructure(std::string_view text, const ScanLimits &limits)
{
    int depth = 0;
    int pages = 0;
    int bands = 0;
    int objects = 0;
    // The depth of the page element the scan is inside, 0 outside every page.
    int pageDepth = 0;
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = text.substr(at);
        // Comments and CDATA are skipped whole, because a "<" inside them would otherwise count as
        // an element.
        if (rest.substr(0, 4) == "<!--") {
            const std::size_t end = text.find("-->", at + 4);
            if (end == std::string_view::npos)
                break;
            at = end + 3;
            continue;
        }
        if (rest.substr(0, 9) == "<![CDATA[") {
            const std::size_t end = text.find("]]>", at + 9);
            if (end == std::string_view::npos)
                break;
            at = end + 3;
            continue;
        }
        if (rest.substr(0, 2) == "<?" || rest.substr(0, 2) == "<!") {
            const std::size_t end = text.find('>', at + 2);
            if (end == std::string_view::npos)
                break;
            at = end + 1;
            continue;
        }
        if (rest.substr(0, 2) == "</") {
            // Compared before the decrement, while depth is still that of the element being
            // closed.
            if (depth == pageDepth)
                pageDepth = 0;
            --depth;
            const std::size_t end = text.find('>', at + 2);
            if (end == std::string_view::npos)
                break;
            at = end + 1;
            continue;
        }
        // A start tag: its name, then to its ">" past quoted attribute values.
        std::size_t i = at + 1;
        while (i < text.size() && text[i] != ' ' && text[i] != '>' && text[i] != '/'
               && text[i] != '\t' && text[i] != '\r' && text[i] != '\n')
            ++i;
        const std::string_view name = text.substr(at + 1, i - at - 1);
        char quote = 0;
        // A ">" inside a quoted value does not end the tag: in <a t="x>y"> the scan stops at the
        // second one.
        for (; i < text.size(); ++i) {
            if (quote != 0) {
                if (text[i] == quote)
                    quote = 0;
            } else if (text[i] == '"' || text[i] == '\'') {
                quote = text[i];
            } else if (text[i] == '>') {
                break;
            }
        }
        if (i >= text.size())
            break;
        const bool empty = text[i - 1] == '/';
        ++depth;
        // Exactly limits.depth levels are still accepted. Testing here, before the counters, means
        // depth is reported first when one element breaks two limits.
        if (depth > limits.depth)
            return "嵌套超过 " + std::to_string(limits.depth) + " 层";
        // The root is depth 1, so a page is depth 2, its bands depth 3 and everything below them
        // an object. Children of a root child with another name are not counted, since pageDepth
        // stays 0.
        if (depth == 2 && EndsWith(name, "Page")) {
            pageDepth = 2;
            if (++pages > limits.pages)
                return "报表页超过 " + std::to_string(limits.pages) + " 个";
        } else if (pageDepth != 0 && depth == 3) {
            if (++bands > limits.bands)
                return "区域超过 " + std::to_string(limits.bands) + " 个";
        } else if (pageDepth != 0 && depth > 3) {
            if (++objects > limits.objects)
                return "对象超过 " + std::to_string(limits.objects) + " 个";
        }
        // A self-closing tag has no "</" to come, so its level is undone here.
        if (empty) {
            if (depth == pageDepth)
                pageDepth = 0;
            --depth;
        }
        at = i + 1;
    }
    return {};
}

} // namespace reports::fr3
