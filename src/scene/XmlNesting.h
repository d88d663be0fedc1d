#pragma once

#include <cstdint>
#include <string_view>

// How deep the elements of a description's XML text nest (an empty element
// counts as a level of its own), as the XML parser would enter them, or
// more. The parser goes one call deeper per element, so a text nested past
// a bound must be refused before it sees it.
//
// The text is followed as the parser reads it (elements and their
// attributes, end tags, comments, CDATA, declarations and other "<!" and
// "<?" nodes) up to the first byte outside ASCII or character reference
// ("&#"), whose reading depends on the text's encoding; from there on,
// every "<" that could open an element counts as one level more. The text
// ends at its first zero byte, as it does for the parser.
int32_t XmlNestingBound(std::string_view text);
