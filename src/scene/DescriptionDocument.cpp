#include "scene/DescriptionDocument.h"

#include <cmath>

#include "core/PathResolver.h"

bool LoadDescriptionDocument(const std::string& file, TiXmlDocument& document) {
    std::string path;
    if (ResolveGameReadPath("Data\\Descriptions\\" + file, path) &&
        document.LoadFile(path.c_str(), TIXML_DEFAULT_ENCODING)) {
        return true;
    }
    document.Clear();
    return false;
}

bool ReadFiniteAttribute(const TiXmlElement* element, const char* name, float& value) {
    double read = 0.0;
    if (element == nullptr || element->QueryDoubleAttribute(name, &read) != TIXML_SUCCESS ||
        !std::isfinite(static_cast<float>(read))) {
        return false;
    }
    value = static_cast<float>(read);
    return true;
}
