/*
 * Builds XML documents over pugixml and renders them as text. StartDocument should be called on an
 * empty document, because it appends the declaration and then the root in that order. AppendText
 * adds escaped text children below the root, and SaveDocument serializes the finished tree.
 */
#include "core/gpstrack/xmldocument.h"

#include "core/gpstrack/trackpoints.h"

#include <sstream>

namespace gpstrack {

pugi::xml_node StartDocument(pugi::xml_document& document, const char* root,
                             std::initializer_list<XmlAttribute> attributes) {
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node element = document.append_child(root);
    for (const auto& [name, value] : attributes) {
        element.append_attribute(name) = value;
    }
    return element;
}

pugi::xml_node AppendText(pugi::xml_node parent, const char* name, std::string_view text) {
    pugi::xml_node element = parent.append_child(name);
    element.text().set(XmlSafeText(text).c_str());
    return element;
}

std::string SaveDocument(const pugi::xml_document& document) {
    std::ostringstream out;
    // format_default includes indentation, so each nesting level is indented by the two-space
    // string; encoding_utf8 keeps the output UTF-8 whatever pugixml's build default is.
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace gpstrack
