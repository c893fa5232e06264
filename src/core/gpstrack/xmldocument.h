#pragma once

// The XML plumbing the GPX and KML writers share, over pugixml.

#include <pugixml.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace gpstrack {

// One attribute: its name and value.
using XmlAttribute = std::pair<const char*, const char*>;

// A new document with its declaration (version 1.0, UTF-8) and the root element `root` with
// `attributes`.
pugi::xml_node StartDocument(pugi::xml_document& document, const char* root,
                             std::initializer_list<XmlAttribute> attributes);
// Appends the element `name` holding `text` (made XML-safe) to `parent`.
pugi::xml_node AppendText(pugi::xml_node parent, const char* name, std::string_view text);
// The document as text, indented by two spaces.
std::string SaveDocument(const pugi::xml_document& document);

}  // namespace gpstrack
